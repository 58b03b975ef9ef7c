/*
 * Derives a card's share texts and builds the messengers' share links from them. shareTextsFor is
 * the single source of the texts: each link builder calls it, encodes the chosen text with
 * encodeShareComponent and appends it to a host whose trailing slashes are removed. Notes share
 * their description, links share their title and URL.
 */
#include "cards/core/share_texts.h"

#include <QByteArray>

namespace tavrin {

namespace {

// Strips every trailing slash so the fixed path that follows starts with exactly one; e.g. "h//"
// becomes "h", and a host of only slashes becomes empty.
QString withoutTrailingSlash(QString base) {
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base;
}

} // namespace

ShareTexts shareTextsFor(const Card &card) {
    ShareTexts texts;
    const QString url = QString::fromStdString(card.url);
    const QString title = QString::fromStdString(card.title);
    // A note without a description gets empty texts.
    const QString description = QString::fromStdString(card.description.value_or(std::string()));
    texts.isNote = card.type == BookmarkType::note;
    texts.titleText = title.isEmpty() ? url : title;
    if (texts.isNote) {
        texts.shareText = description;
        texts.copyText = description;
        texts.telegramText = description;
    } else {
        // E.g. title "Docs" and URL "u" give "Docs u"; an untitled link gives its URL twice.
        texts.shareText = texts.titleText + QLatin1Char(' ') + url;
        texts.copyText = url;
        texts.telegramText = texts.titleText;
    }
    return texts;
}

QString encodeShareComponent(const QString &text) {
    // toPercentEncoding keeps ALPHA, DIGIT and "-._~"; encodeURIComponent also keeps "!*'()".
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
}

ShareHosts ShareHosts::fromBuild() {
    // The three hosts are string macros supplied by the build.
    return ShareHosts{QStringLiteral(TAVRIN_TELEGRAM_SHARE_BASE), QStringLiteral(TAVRIN_MAX_SHARE_BASE),
                      QStringLiteral(TAVRIN_WHATSAPP_SHARE_BASE)};
}

QString telegramShareLink(const ShareHosts &hosts, const Card &card) {
    const ShareTexts texts = shareTextsFor(card);
    // The url parameter always holds the card's URL, also for a note, whose telegram text is its
    // description.
    return withoutTrailingSlash(hosts.telegram) + QStringLiteral("/share/url?url=") +
           encodeShareComponent(QString::fromStdString(card.url)) + QStringLiteral("&text=") +
           encodeShareComponent(texts.telegramText);
}

QString maxShareLink(const ShareHosts &hosts, const Card &card) {
    return withoutTrailingSlash(hosts.max) + QStringLiteral("/:share?text=") +
           encodeShareComponent(shareTextsFor(card).shareText);
}

QString whatsappShareLink(const ShareHosts &hosts, const Card &card) {
    return withoutTrailingSlash(hosts.whatsapp) + QStringLiteral("/?text=") +
           encodeShareComponent(shareTextsFor(card).shareText);
}

QString viberShareLink(const Card &card) {
    return QStringLiteral("viber://forward?text=") + encodeShareComponent(shareTextsFor(card).shareText);
}

QString copyOptionLabel(const Card &card) {
    return card.type == BookmarkType::note ? QStringLiteral("Скопировать текст")
                                           : QStringLiteral("Скопировать ссылку");
}

QString copiedMessage(const Card &card) {
    return card.type == BookmarkType::note ? QStringLiteral("Текст скопирован")
                                           : QStringLiteral("Ссылка скопирована");
}

} // namespace tavrin
