#pragma once

// The state behind a card's files panel: the card's files (CardAttachmentsState, which also opens
// them), the add button's busy flag, and the add, convert and delete actions. Messages go to the
// snack bar. The panel is busy while a file is added and while any conversion runs: two
// conversions at once keep it busy until both have ended.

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
    // Whether the menu offers "Конвертировать".
    Q_INVOKABLE bool canConvert(const QString &attachmentId) const;
    // The menu's "Конвертировать": the chooser is asked for (chooseConversion) with the file's
    // options, or the snack bar says there are none.
    Q_INVOKABLE void requestConversion(const QString &attachmentId);
    // The chooser's answer: the option at `optionIndex` of those chooseConversion listed.
    Q_INVOKABLE void convertAttachment(const QString &attachmentId, int optionIndex);
    QCoro::Task<> convertAttachmentAsync(QString attachmentId, int optionIndex);

signals:
    void busyChanged();
    // The chooser: each entry a map {label}, in order.
    void chooseConversion(const QString &attachmentId, const QVariantList &options);

private:
    void setAdding(bool adding);
    void countConversion(int change);

    DialogFilePicker *m_picker; // child
    FilePicker *m_customPicker = nullptr;
    bool m_busy = false;
    bool m_adding = false;
    int m_conversions = 0;
};

} // namespace tavrin
