#pragma once

// Links the content views would open outside the application, recorded instead of handed to a
// browser. A test's backend object derives from it, so the QML tests read `openedLinks` and call
// `clearOpenedLinks()` on the singleton they already have.

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tavrin {
class AppScope;
}

namespace tavrin::test {

class LinkRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList openedLinks READ openedLinks NOTIFY openedLinksChanged)

public:
    using QObject::QObject;

    QStringList openedLinks() const { return m_opened; }
    void record(const QUrl &url);
    Q_INVOKABLE void clearOpenedLinks();

    // From here on the scope's outside links come to this recorder, which must outlive the scope's
    // use of them.
    void recordLinksOf(AppScope &scope);

signals:
    void openedLinksChanged();

private:
    QStringList m_opened;
};

} // namespace tavrin::test
