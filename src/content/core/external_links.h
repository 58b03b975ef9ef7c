#pragma once

// How the content views open links outside the application. The scope may provide an
// ExternalLinks object with its own opener (tests record taps instead of starting a browser);
// without one the desktop's opener is used.

#include "common/launch_url.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace tavrin {

class ExternalLinks : public QObject {
    Q_OBJECT

public:
    explicit ExternalLinks(UrlOpener opener, QObject *parent = nullptr);

    const UrlOpener &opener() const noexcept { return m_opener; }

private:
    UrlOpener m_opener;
};

// The scope's opener, or the desktop's.
UrlOpener contentUrlOpener();

// A link of an archived page or a card's address: only http, https and mailto are handed on
// (isOpenableLink); true when the platform took it.
QCoro::Task<bool> openContentLink(QString link);

// The message every link that cannot be opened shows.
QString linkFailureMessage();

// Shows `text` in the scope's snack bar, when there is one.
void showContentMessage(const QString &text);

} // namespace tavrin
