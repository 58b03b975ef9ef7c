#pragma once

// What the share dialog sends: the texts of a card and the messengers' share links built from
// them. Every text placed in a link is encoded as a URI component (UTF-8; everything but ASCII
// letters, digits and - _ . ! ~ * ' ( ) percent-encoded, a space as %20).

#include "models/card.h"

#include <QString>

namespace tavrin {

struct ShareTexts {
    QString titleText;    // the title, or the URL when it is empty
    QString shareText;    // link: title text + " " + URL; note: its text
    QString copyText;     // link: the URL; note: its text
    QString telegramText; // link: the title text; note: its text
    bool isNote = false;

    bool operator==(const ShareTexts &) const = default;
};

ShareTexts shareTextsFor(const Card &card);

// A text as a URI component, as encodeURIComponent writes it.
QString encodeShareComponent(const QString &text);

// The web hosts of the messengers' share pages (build configuration).
struct ShareHosts {
    QString telegram;
    QString max;
    QString whatsapp;

    static ShareHosts fromBuild();
};

// <telegram>/share/url?url=<url>&text=<telegram text>
QString telegramShareLink(const ShareHosts &hosts, const Card &card);
// <max>/:share?text=<share text>
QString maxShareLink(const ShareHosts &hosts, const Card &card);
// <whatsapp>/?text=<share text>
QString whatsappShareLink(const ShareHosts &hosts, const Card &card);
// viber://forward?text=<share text>
QString viberShareLink(const Card &card);

// The label of the copy option and the message after copying without a message of its own.
QString copyOptionLabel(const Card &card);
QString copiedMessage(const Card &card);

} // namespace tavrin
