#pragma once

// The reader of one card: its look (dark or light, font size), its heading and its archived copy.
//
// The heading follows the card in the loaded card list; the content follows the card's fresh
// copy, read once by id when the page opens. A card the list does not hold (opened from search,
// a notification, another collection or a page of the list not yet loaded) takes its heading
// from that fresh copy, so the reader never waits on the list. When the read fails and the list
// does not hold the card either, the page says so instead of spinning.

#include "content/core/reader_settings.h"
#include "models/card.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tavrin {

class CardByIdProvider;

class ReaderPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    // Heading: Waiting until the card is known, Ready with title and domain, Failed with a text.
    Q_PROPERTY(Status status READ status NOTIFY changed)
    // Content: Loading until the fresh copy came, then Article or NoText.
    Q_PROPERTY(ContentStatus contentStatus READ contentStatus NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString domainText READ domainText NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    // The article as the view draws it: style sheet and reduced HTML.
    Q_PROPERTY(QString articleHtml READ articleHtml NOTIFY articleChanged)
    // Width of the reading column; pictures are scaled down to it.
    Q_PROPERTY(int contentWidth READ contentWidth WRITE setContentWidth NOTIFY contentWidthChanged)

    Q_PROPERTY(bool dark READ dark NOTIFY settingsChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY settingsChanged)
    Q_PROPERTY(double titleFontSize READ titleFontSize NOTIFY settingsChanged)
    Q_PROPERTY(double domainFontSize READ domainFontSize NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList fontSizes READ fontSizes CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY settingsChanged)

public:
    enum Status { Waiting, Ready, Failed };
    Q_ENUM(Status)
    enum ContentStatus { Loading, Article, NoText };
    Q_ENUM(ContentStatus)

    explicit ReaderPageState(QObject *parent = nullptr);
    ~ReaderPageState() override;

    QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);

    Status status() const noexcept { return m_status; }
    ContentStatus contentStatus() const noexcept { return m_contentStatus; }
    QString errorText() const { return m_errorText; }
    QString title() const;
    QString domainText() const;
    QString url() const;
    QString articleHtml() const;
    int contentWidth() const noexcept { return m_contentWidth; }
    void setContentWidth(int width);

    const ReaderSettings &settings() const noexcept { return m_settings; }
    bool dark() const noexcept { return m_settings.dark; }
    double fontSize() const noexcept { return m_settings.fontSize; }
    double titleFontSize() const noexcept { return m_settings.titleFontSize(); }
    double domainFontSize() const noexcept { return m_settings.domainFontSize(); }
    QVariantList fontSizes() const;
    QColor backgroundColor() const { return m_settings.colors().background; }
    QColor textColor() const { return m_settings.colors().text; }
    QColor linkColor() const { return m_settings.colors().link; }

    Q_INVOKABLE void toggleTheme();
    Q_INVOKABLE void setFontSize(double size);
    // The menu's label of a size: "18 px".
    Q_INVOKABLE static QString fontSizeLabel(double size);

    // A tapped link: only http, https and mailto go out; anything else, or a link the platform
    // does not take, shows "Не удалось открыть ссылку".
    Q_INVOKABLE void openLink(const QString &link);
    // "Открыть в браузере" of a card without saved text.
    Q_INVOKABLE void openInBrowser();

    // The data of a finished start (tests, and the read itself).
    void applyFetched(std::optional<Card> card, std::exception_ptr failure);

signals:
    void cardIdChanged();
    void changed();
    void articleChanged();
    void contentWidthChanged();
    void settingsChanged();
    // A link was refused or could not be opened (after the message is shown).
    void linkFailed(const QString &link);

private:
    QCoro::Task<> load(QString id, quint64 generation);
    QCoro::Task<> openLinkAsync(QString link);
    void followList();
    void update();
    void rebuildArticle();
    const Card *headingCard() const;

    QString m_cardId;
    quint64 m_generation = 0;
    QPointer<CardByIdProvider> m_listed;
    std::optional<Card> m_listedCard;
    bool m_fetchDone = false;
    std::optional<Card> m_fetched;
    std::exception_ptr m_fetchFailure;
    Status m_status = Waiting;
    ContentStatus m_contentStatus = Loading;
    QString m_errorText;
    ReaderSettings m_settings;
    int m_contentWidth = 720;
    // A window being resized changes the width many times a second; the article is reduced
    // again once the width has settled.
    QTimer m_widthSettled;
    // The reduced article for m_contentWidth; the style sheet is put in front of it on reading.
    QString m_reducedHtml;
    QString m_sourceHtml;
};

} // namespace tavrin
