#pragma once

// The files of one card as the views list them: the files panel and the card page's "Файлы"
// block. Both follow the card's attachments provider, so a file added or deleted anywhere shows
// in each at once. Opening a file of the list is the same for both (openAttachment): a kind the
// application shows is handed to the view (openInViewer), any other one goes to the outside
// application through a signed address; a failure goes to the snack bar while the view is there.

#include "models/attachment.h"
#include "platform/state/keyed_provider_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

class AttachmentsProvider;
class BackendClient;
class SnackBarController;

class CardAttachmentsState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY attachmentsChanged)
    // In the provider's order (oldest first); each a map of attachmentRow().
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY attachmentsChanged)
    // While loading or failed the list counts as empty.
    Q_PROPERTY(int count READ count NOTIFY attachmentsChanged)

public:
    enum Status { Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CardAttachmentsState(QObject *parent = nullptr);
    ~CardAttachmentsState() override;

    QString cardId() const { return m_provider.key(); }
    void setCardId(const QString &id);
    Status status() const;
    QVariantList attachments() const;
    int count() const;

    // The row of the list with this id goes in the viewer, or out to the outside application.
    Q_INVOKABLE void openAttachment(const QString &attachmentId);
    QCoro::Task<> openCardAttachment(QString attachmentId);
    // The row of the list with this id (empty when gone).
    Q_INVOKABLE QVariantMap attachmentById(const QString &attachmentId) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cardIdChanged();
    void attachmentsChanged();
    // A file of a kind the application shows; the row as attachmentRow() gives it.
    void openInViewer(const QVariantMap &attachment);

protected:
    void showMessage(const QString &text) const;
    // The attachment of the list with this id (none while loading, failed or when gone).
    std::optional<Attachment> findAttachment(const QString &attachmentId) const;

    KeyedProviderWatch<AttachmentsProvider> m_provider;
    QPointer<SnackBarController> m_snackBars;
    BackendClient *m_backend = nullptr;
};

} // namespace tavrin
