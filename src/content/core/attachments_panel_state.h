#pragma once

// The state behind a card's files panel: the card's attachments as the provider holds them, the
// add button's busy flag, and the actions of the per-file menu. Messages go to the snack bar; a
// file that opens inside the application is handed to the view (openInViewer), any other one to
// the outside application through a signed address.

#include "platform/file_picker.h"
#include "platform/state/provider_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class AttachmentsProvider;
class BackendClient;
class SnackBarController;

class AttachmentsPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY attachmentsChanged)
    // Oldest first; each a map of attachmentRow().
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY attachmentsChanged)
    Q_PROPERTY(int count READ count NOTIFY attachmentsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The view's file dialog answers this picker.
    Q_PROPERTY(QObject *picker READ pickerObject CONSTANT)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit AttachmentsPanelState(QObject *parent = nullptr);
    ~AttachmentsPanelState() override;

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    Status status() const;
    QVariantList attachments() const;
    int count() const;
    bool busy() const noexcept { return m_busy; }
    DialogFilePicker *picker() const noexcept { return m_picker; }
    QObject *pickerObject() const noexcept { return m_picker; }

    // Tests pick without a dialog; null returns to the dialog.
    void setFilePicker(FilePicker *picker) { m_customPicker = picker; }

    // Ignored while busy (one add at a time).
    Q_INVOKABLE void addAttachment();
    QCoro::Task<> addAttachmentAsync();
    // The row of the list with this id goes in the viewer, or out to the outside application.
    Q_INVOKABLE void openAttachment(const QString &attachmentId);
    QCoro::Task<> openAttachmentAsync(QString attachmentId);
    // After the user confirmed.
    Q_INVOKABLE void deleteAttachment(const QString &attachmentId);
    QCoro::Task<> deleteAttachmentAsync(QString attachmentId);
    // The row of the list with this id (empty when gone).
    Q_INVOKABLE QVariantMap attachmentById(const QString &attachmentId) const;
    // Whether the menu offers "Конвертировать": never until conversion exists.
    Q_INVOKABLE bool canConvert(const QString &attachmentId) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cardIdChanged();
    void attachmentsChanged();
    void busyChanged();
    // A file of a kind the application shows; the row as attachmentRow() gives it.
    void openInViewer(const QVariantMap &attachment);

private:
    void watch();
    void setBusy(bool busy);
    void showMessage(const QString &text) const;
    void invalidate() const;

    ProviderWatch<AttachmentsProvider> m_provider;
    QPointer<SnackBarController> m_snackBars;
    BackendClient *m_backend = nullptr;
    DialogFilePicker *m_picker; // child
    FilePicker *m_customPicker = nullptr;
    QString m_cardId;
    bool m_complete = false;
    bool m_busy = false;
};

} // namespace tavrin
