#pragma once

// The state behind a card's files panel: the card's files (CardAttachmentsState, which also opens
// them), the add button's busy flag, and the add and delete actions. Messages go to the snack bar.

#include "content/core/card_attachments_state.h"
#include "platform/file_picker.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class AttachmentsPanelState : public CardAttachmentsState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The view's file dialog answers this picker.
    Q_PROPERTY(QObject *picker READ pickerObject CONSTANT)

public:
    explicit AttachmentsPanelState(QObject *parent = nullptr);
    ~AttachmentsPanelState() override;

    bool busy() const noexcept { return m_busy; }
    DialogFilePicker *picker() const noexcept { return m_picker; }
    QObject *pickerObject() const noexcept { return m_picker; }

    // Tests pick without a dialog; null returns to the dialog.
    void setFilePicker(FilePicker *picker) { m_customPicker = picker; }

    // Ignored while busy (one add at a time).
    Q_INVOKABLE void addAttachment();
    QCoro::Task<> addAttachmentAsync();
    // After the user confirmed.
    Q_INVOKABLE void deleteAttachment(const QString &attachmentId);
    QCoro::Task<> deleteAttachmentAsync(QString attachmentId);
    // Whether the menu offers "Конвертировать": never until conversion exists.
    Q_INVOKABLE bool canConvert(const QString &attachmentId) const;

signals:
    void busyChanged();

private:
    void setBusy(bool busy);

    DialogFilePicker *m_picker; // child
    FilePicker *m_customPicker = nullptr;
    bool m_busy = false;
};

} // namespace tavrin
