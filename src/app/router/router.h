#pragma once

// The application router: every navigation goes through it by location text. It keeps the stack
// of pages (go replaces it, push adds to it, pop removes the top), applies the sign-in redirect
// on every navigation and tells the views which screen to show.

#include "app/router/route_table.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace tavrin {

class Router : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRouter)
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY locationChanged)
    Q_PROPERTY(QVariantMap parameters READ parameters NOTIFY locationChanged)
    Q_PROPERTY(QString section READ section NOTIFY locationChanged)
    Q_PROPERTY(bool inShell READ inShell NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)
    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY locationChanged)
    // The top page: location, screen, parameters, section, title.
    Q_PROPERTY(QVariantMap page READ page NOTIFY locationChanged)

public:
    // Whether the backend client holds a session right now (asked on every navigation).
    using SignedInQuery = std::function<bool()>;

    enum class Change { Go, Push, Pop };
    Q_ENUM(Change)

    // Redirects followed for one navigation before giving up (a loop shows the error page).
    static constexpr int redirectLimit = 5;

    explicit Router(SignedInQuery signedIn, QObject *parent = nullptr);
    static Router *create(QQmlEngine *, QJSEngine *);

    void setSignedInQuery(SignedInQuery signedIn) { m_signedIn = std::move(signedIn); }

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pop();

    QVariantMap page() const;
    QString location() const;
    QString path() const;
    // The matched screen's name ("cardList", "collection", ...), or "notFound".
    QString screen() const;
    QVariantMap parameters() const;
    QString section() const;
    bool inShell() const;
    bool canPop() const { return m_stack.size() > 1; }
    int depth() const { return static_cast<int>(m_stack.size()); }
    int tabIndex() const;

    // A decoded query parameter of the current location, or the empty text.
    Q_INVOKABLE QString queryParameter(const QString &name) const;
    // The page of one stack entry (0 = bottom), for views that keep pages alive under others.
    Q_INVOKABLE QVariantMap entry(int index) const;

signals:
    void locationChanged();
    void navigated(tavrin::Router::Change change);

private:
    struct Entry {
        QString location;
        std::optional<RouteMatch> match;
    };

    Entry resolve(const QString &location) const;

    SignedInQuery m_signedIn;
    std::vector<Entry> m_stack;
};

} // namespace tavrin
