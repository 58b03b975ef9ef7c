#pragma once

// The state of the card page ("/bookmark/:id"): which card it shows and what the page can do
// with it. The card comes from the loaded card list while the list holds it, so that every
// change made elsewhere shows at once; otherwise (the page opened from search, a notification, a
// cold start, or a list reloaded since) the page reads the card by id itself. A trashed or
// missing card is "not found".
//
// Links that come from card data open only as http, https or mailto; the share links with the
// messengers' fixed addresses open as they are.

#include "common/launch_url.h"
#include "models/attachment.h"
#include "models/card.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_watch.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavrin {

class AttachmentsProvider;
class CardListNotifier;
class CanEditCardProvider;
class CardRepository;
class CurrentUserProvider;
class SnackBarController;

// The page's columns: two from 840 logical pixels of content width.
bool cardPageUsesTwoColumns(qreal contentWidth);
// A side panel of the page is a dialog from 600 logical pixels of window width (600 included).
bool cardSidePanelUsesDialog(qreal windowWidth);
// "Ссылка", "Статья", "Картинка", "Видео", "Документ", "Заметка".
QString cardTypeLabel(BookmarkType type);
// "Добавить файл" is highlighted while the card has files: the list the page shows, so while it
// loads for the first time or after a failed load it counts as empty, and a refresh keeps the
// files already shown.
bool cardFileTileHighlighted(const AsyncValue<std::vector<Attachment>> &attachments);

class CardPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY cardChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY cardChanged)
    // id, title, url, domain, description, tags, type, typeLabel, isNote, isFavorite, faviconUrl,
    // createdAt, updatedAt, hasActiveReminder, isOwn (the signed-in user owns it); empty while
    // there is no card.
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    Q_PROPERTY(QString copyOptionLabel READ copyOptionLabel NOTIFY cardChanged)
    // Follows the card's attachments provider.
    Q_PROPERTY(bool fileTileHighlighted READ fileTileHighlighted NOTIFY attachmentsChanged)
    // Whether the user may change the card (its favourite mark, reminder, tags, files): the card
    // edit rule; false while there is no card. What the user may not do is not offered.
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY rightsChanged)

public:
    enum Status { Loading, Failed, NotFound, Ready };
    Q_ENUM(Status)

    explicit CardPageState(QObject *parent = nullptr);
    ~CardPageState() override;

    // How links are opened (tests record them instead).
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    Status status() const;
    QString errorText() const { return m_errorText; }
    QVariantMap card() const;
    const std::optional<Card> &shownCard() const noexcept { return m_card; }
    QString copyOptionLabel() const;
    bool fileTileHighlighted() const;
    bool canEdit() const;

    Q_INVOKABLE static bool twoColumns(qreal contentWidth) { return cardPageUsesTwoColumns(contentWidth); }
    Q_INVOKABLE static bool sidePanelAsDialog(qreal windowWidth) {
        return cardSidePanelUsesDialog(windowWidth);
    }

    // A copy of the card for the editor.
    Q_INVOKABLE QString cardJson() const;
    // Reads the card again when the list does not hold it (after the editor closed).
    Q_INVOKABLE void refresh();
    QCoro::Task<> refreshAsync();

    // "Открыть" and the link row: the card's URL outside the application.
    Q_INVOKABLE void openLink();
    QCoro::Task<bool> openLinkAsync();
    Q_INVOKABLE void toggleFavorite();
    QCoro::Task<> toggleFavoriteAsync();

    // The share dialog's options.
    Q_INVOKABLE void shareToTelegram();
    Q_INVOKABLE void shareToMax();
    Q_INVOKABLE void shareToWhatsapp();
    Q_INVOKABLE void shareToViber();
    // Puts the copy text on the clipboard and shows `message`, or the default one when empty.
    Q_INVOKABLE void copyShareText(const QString &message = QString());
    // The link a share option opens, for tests and the dialog ("telegram", "max", "whatsapp",
    // "viber").
    Q_INVOKABLE QString shareLink(const QString &target) const;
    QCoro::Task<bool> openShareLinkAsync(QString link);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void cardIdChanged();
    void cardChanged();
    void attachmentsChanged();
    void rightsChanged();

private:
    void start();
    void watchAttachments();
    void takeFromList();
    void setCard(std::optional<Card> card);
    void showMessage(const QString &text) const;

    QPointer<CardListNotifier> m_list;
    ProviderWatch<AttachmentsProvider> m_attachments;
    QPointer<SnackBarController> m_snackBars;
    QPointer<CanEditCardProvider> m_canEdit;
    QPointer<CurrentUserProvider> m_currentUser;
    const CardRepository *m_repository = nullptr;
    UrlOpener m_opener = desktopUrlOpener();
    QString m_cardId;
    std::optional<Card> m_card;
    // The own read of the card: running, done (found or not) or failed.
    enum class Read { Idle, Running, Done, Failed } m_read = Read::Idle;
    QString m_errorText;
    quint64 m_readGeneration = 0;
    bool m_complete = false;
};

} // namespace tavrin
