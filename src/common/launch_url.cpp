/*
 * Checks link text and hands it to a pluggable opener, trying two launch modes in turn. The URL is
 * parsed strictly, so failure shows as an empty QUrl.
 */
#include "launch_url.h"

#include <QDesktopServices>

namespace tavrin {

namespace {

QUrl parsedUrl(const QString &text) {
    if (text.isEmpty()) {
        return {};
    }
    QUrl url(text, QUrl::StrictMode);
    // A URL with no scheme is refused, which makes sure no empty result comes from valid input.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return {};
    }
    return url;
}

bool tryOpen(const UrlOpener &opener, const QUrl &url, UrlLaunchMode mode) noexcept {
    // Catches every exception, so the noexcept promise holds whatever the opener does.
    try {
        return opener(url, mode);
    } catch (...) {
        return false;
    }
}

bool openTwoWays(const UrlOpener &opener, const QUrl &url) noexcept {
    if (!opener) {
        return false;
    }
    if (tryOpen(opener, url, UrlLaunchMode::ExternalApplication)) {
        return true;
    }
    return tryOpen(opener, url, UrlLaunchMode::PlatformDefault);
}

} // namespace

UrlOpener desktopUrlOpener() {
    return [](const QUrl &url, UrlLaunchMode) { return QDesktopServices::openUrl(url); };
}

bool isWebUrl(const QUrl &url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") {
        return !url.host().isEmpty();
    }
    return scheme == u"mailto";
}

// The work is synchronous on the desktop; the task shape keeps callers ready for an opener that
// answers later.
QCoro::Task<bool> launchExternalUrl(QString text, UrlOpener opener) {
    const QUrl url = parsedUrl(text);
    if (url.isEmpty()) {
        co_return false;
    }
    co_return openTwoWays(opener, url);
}

QCoro::Task<bool> launchWebUrl(QString text, UrlOpener opener) {
    const QUrl url = parsedUrl(text);
    // The scheme is checked before the opener is asked, so a refused link never reaches the
    // platform.
    if (url.isEmpty() || !isWebUrl(url)) {
        co_return false;
    }
    co_return openTwoWays(opener, url);
}

} // namespace tavrin
