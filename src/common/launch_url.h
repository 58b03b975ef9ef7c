#pragma once

// Opening a link outside the application: the default browser, or the application registered for
// the link's scheme.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>

namespace tavrin {

// Mobile platforms tell "open in another application" from "let the platform decide"; the launcher
// asks for the first and falls back to the second, so both are part of the opener's interface.
enum class UrlLaunchMode { ExternalApplication, PlatformDefault };

// Opens the URL and reports whether that succeeded; may throw.
using UrlOpener = std::function<bool(const QUrl &url, UrlLaunchMode mode)>;

// QDesktopServices::openUrl for both modes (the desktop has one way to open a link).
UrlOpener desktopUrlOpener();

// Resolves to false, without asking the opener, when the text is empty, not a strict URI, or has no
// scheme. Otherwise asks for an external application, then, when that fails or throws, for the
// platform default. Never throws; a throwing or missing opener counts as a failure.
QCoro::Task<bool> launchExternalUrl(QString text, UrlOpener opener = desktopUrlOpener());

// Whether a link taken from data (a card, an imported file, a page, another user's collection) may
// be handed to the platform: http and https with a host, and mailto. Any other scheme may start a
// local program (file:, UNC paths, custom protocol handlers).
bool isWebUrl(const QUrl &url);

// launchExternalUrl() restricted to isWebUrl(): any other link resolves to false without asking
// the opener. The path for links that came from data rather than from the application's own code.
QCoro::Task<bool> launchWebUrl(QString text, UrlOpener opener = desktopUrlOpener());

} // namespace tavrin
