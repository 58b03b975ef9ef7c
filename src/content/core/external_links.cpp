/*
 * Picks the opener that content links use and sends link opens and messages through the current
 * ProviderScope, falling back to the desktop opener.
 */
#include "content/core/external_links.h"

#include "common/qml/snack_bar_controller.h"
#include "content/core/html_reduction.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

ExternalLinks::ExternalLinks(UrlOpener opener, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener)) {}

UrlOpener contentUrlOpener() {
    if (ProviderScope *scope = ProviderScope::current()) {
        if (ExternalLinks *links = scope->get<ExternalLinks>()) {
            // The lookup runs on each call, so an ExternalLinks provided in the scope replaces the
            // desktop opener for every later link.
            return links->opener();
        }
    }
    return desktopUrlOpener();
}

QCoro::Task<bool> openContentLink(QString link) {
    // A rejected link returns false without reaching any opener; an accepted one is trimmed first.
    if (!isOpenableLink(link)) {
        co_return false;
    }
    const bool opened = co_await launchWebUrl(link.trimmed(), contentUrlOpener());
    co_return opened;
}

QString linkFailureMessage() {
    return QStringLiteral("Не удалось открыть ссылку");
}

void showContentMessage(const QString &text) {
    if (ProviderScope *scope = ProviderScope::current()) {
        if (SnackBarController *snackBars = scope->get<SnackBarController>()) {
            snackBars->show(text);
        }
    }
}

} // namespace tavrin
