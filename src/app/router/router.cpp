/*
 * Keeps the stack of pages behind the router and answers the views' questions about its top page.
 * Every navigation passes through resolve, which follows sign-in redirects and matches the final
 * location to a route. go, push and pop change the stack, then emit locationChanged before
 * navigated. The properties read the top entry each time they are asked.
 */
#include "app/router/router.h"

#include "app/router/auth_redirect.h"
#include "app/router/location.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>

namespace tavrin {

Router::Router(SignedInQuery signedIn, QObject *parent)
    : QObject(parent)
    , m_signedIn(std::move(signedIn)) {}

Router *Router::create(QQmlEngine *, QJSEngine *) {
    // QML gets the router only from the provider scope that is current when the engine asks for
    // the singleton. CppOwnership keeps the JavaScript engine from deleting it.
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<Router>() : nullptr;
    Q_ASSERT_X(instance, "AppRouter", "the application scope provides the router before QML loads");
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

Router::Entry Router::resolve(const QString &location) const {
    // An empty location is treated as "/", which the redirect sends on to /home or to the sign-in
    // page.
    QString target = location.isEmpty() ? QStringLiteral("/") : location;
    // Without a query the user counts as signed out. The answer is taken once, so every hop sees
    // the same state.
    const bool signedIn = m_signedIn && m_signedIn();
    // There are at most redirectLimit + 1 evaluations. With a limit of 5, a chain still
    // redirecting after six evaluations ends on its last target with no match, which shows as not
    // found.
    for (int hop = 0; hop <= redirectLimit; ++hop) {
        const std::optional<QString> redirect = authRedirect(target, signedIn);
        // A redirect back to the same text ends the chase, just as no redirect does.
        if (!redirect || *redirect == target) {
            return Entry{target, matchRoute(parseLocation(target).path)};
        }
        target = *redirect;
    }
    return Entry{target, std::nullopt};
}

void Router::go(const QString &location) {
    m_stack.clear();
    m_stack.push_back(resolve(location));
    emit locationChanged();
    emit navigated(Change::Go);
}

void Router::push(const QString &location) {
    Entry entry = resolve(location);
    // A redirect out of the shell (signed out meanwhile) replaces the stack.
    const bool replace = m_stack.empty() || !entry.match || !entry.match->route->inShell;
    if (replace) {
        m_stack.clear();
    }
    m_stack.push_back(std::move(entry));
    emit locationChanged();
    emit navigated(replace ? Change::Go : Change::Push);
}

void Router::pop() {
    // The bottom page is never popped, so once any navigation has run the stack keeps at least one
    // entry.
    if (m_stack.size() <= 1) {
        return;
    }
    m_stack.pop_back();
    emit locationChanged();
    emit navigated(Change::Pop);
}

QVariantMap Router::page() const {
    // On an empty stack the index is -1, which entry answers with an empty map.
    return entry(depth() - 1);
}

QString Router::location() const {
    return m_stack.empty() ? QString() : m_stack.back().location;
}

QString Router::path() const {
    return m_stack.empty() ? QString() : parseLocation(m_stack.back().location).path;
}

QString Router::screen() const {
    if (m_stack.empty()) {
        return QString();
    }
    const auto &match = m_stack.back().match;
    // An entry without a match shows the not-found screen; this comes from an unknown path or a
    // redirect chain past the limit.
    return match ? screenName(match->route->screen) : QStringLiteral("notFound");
}

QVariantMap Router::parameters() const {
    return m_stack.empty() || !m_stack.back().match ? QVariantMap() : m_stack.back().match->parameters;
}

QString Router::section() const {
    return m_stack.empty() || !m_stack.back().match ? QString()
                                                    : sectionName(m_stack.back().match->route->section);
}

bool Router::inShell() const {
    return !m_stack.empty() && m_stack.back().match && m_stack.back().match->route->inShell;
}

int Router::tabIndex() const {
    // The tab follows the top page's path even outside the shell. An empty stack gives the path ""
    // and so tab 1.
    return shellTabIndex(path());
}

QString Router::queryParameter(const QString &name) const {
    return m_stack.empty() ? QString()
                           : parseLocation(m_stack.back().location).queryParameter(name).value_or(QString());
}

QVariantMap Router::entry(int index) const {
    if (index < 0 || index >= depth()) {
        return {};
    }
    const Entry &e = m_stack[static_cast<std::size_t>(index)];
    QVariantMap page;
    page.insert(QStringLiteral("location"), e.location);
    page.insert(QStringLiteral("screen"),
                e.match ? screenName(e.match->route->screen) : QStringLiteral("notFound"));
    page.insert(QStringLiteral("parameters"), e.match ? e.match->parameters : QVariantMap());
    page.insert(QStringLiteral("section"), e.match ? sectionName(e.match->route->section) : QString());
    page.insert(QStringLiteral("title"), e.match ? pageTitle(e.match->route->screen, e.match->route->section)
                                                 : QStringLiteral("Страница не найдена"));
    return page;
}

} // namespace tavrin
