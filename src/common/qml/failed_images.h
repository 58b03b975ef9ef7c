#pragma once

// The network pictures (site icons, covers) that failed to load in this run. A tile made again
// for the same card shows its fallback at once instead of asking the network again: a list of
// many cards from a few unreachable sites would otherwise repeat the same failed look-ups each
// time its tiles are made.

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class FailedImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A bound on what is remembered: addresses come from outside, one run must not grow without end.
    static constexpr qsizetype maximumRemembered = 20000;

    using QObject::QObject;

    Q_INVOKABLE bool hasFailed(const QUrl &url) const { return m_failed.contains(key(url)); }
    // Only network addresses are remembered: a local or empty one has no look-up to spare.
    Q_INVOKABLE void remember(const QUrl &url);
    qsizetype count() const noexcept { return m_failed.size(); }

private:
    static QString key(const QUrl &url) { return url.toString(QUrl::FullyEncoded); }

    QSet<QString> m_failed;
};

} // namespace tavrin
