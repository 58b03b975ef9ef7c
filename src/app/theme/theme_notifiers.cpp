/*
 * Loads and stores the theme mode and the accent index as integers in the preference store through
 * two coroutine helpers. A loaded value is applied only if the notifier still exists and the value
 * differs from the current one.
 */
#include "app/theme/theme_notifiers.h"

#include "app/theme/accent.h"
#include "platform/preferences.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace tavrin {

namespace {

// Loads run as background tasks; a failure to read leaves the default in place.
template <typename Apply>
QCoro::Task<> loadInt(Preferences &preferences, QString key, QPointer<QObject> target, Apply apply) {
    // Stays empty when the store holds no value, and the default is then kept.
    std::optional<int> stored;
    try {
        stored = co_await preferences.readInt(key);
    } catch (...) {
        co_return;
    }
    // The read suspends the coroutine, so the notifier may be destroyed by the time it returns.
    // The QPointer then turns null, and apply, which uses this, is skipped.
    if (target && stored) {
        apply(*stored);
    }
}

// A store that could not be written keeps the new state for this run; nothing is reported.
QCoro::Task<> storeInt(Preferences &preferences, QString key, int value) {
    try {
        co_await preferences.writeInt(key, value);
    } catch (...) {
    }
}

} // namespace

ThemeModeNotifier::ThemeModeNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {
    load();
}

// A switch over an int: for example, 2 gives Dark, while 3 or -1 give System.
ThemeModeNotifier::Mode ThemeModeNotifier::modeFromStored(int stored) noexcept {
    switch (stored) {
    case Light:
        return Light;
    case Dark:
        return Dark;
    default:
        return System;
    }
}

void ThemeModeNotifier::load() {
    loadInt(m_preferences, QString::fromLatin1(themeModeKey), this, [this](int stored) {
        const Mode mode = modeFromStored(stored);
        if (mode != m_mode) {
            m_mode = mode;
            emit modeChanged();
        }
    });
}

void ThemeModeNotifier::setThemeMode(Mode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    // Stores the mode even when it did not change. The write is not awaited, so setThemeMode may
    // return before the write ends.
    storeInt(m_preferences, QString::fromLatin1(themeModeKey), static_cast<int>(mode));
}

AccentIndexNotifier::AccentIndexNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences) {
    load();
}

void AccentIndexNotifier::load() {
    loadInt(m_preferences, QString::fromLatin1(accentIndexKey), this, [this](int stored) {
        // Any stored integer is taken as it is, including -1 and values out of range.
        if (stored != m_index) {
            m_index = stored;
            emit indexChanged();
        }
    });
}

void AccentIndexNotifier::setAccentIndex(int index) {
    if (index != m_index) {
        m_index = index;
        emit indexChanged();
    }
    storeInt(m_preferences, QString::fromLatin1(accentIndexKey), index);
}

QColor AccentIndexNotifier::seed() const {
    return QColor::fromRgba(accentSeedFor(m_index));
}

// Builds a fresh list from accentPalette on every read.
QList<QColor> AccentIndexNotifier::palette() const {
    QList<QColor> colors;
    for (const color::Argb argb : accentPalette) {
        colors.append(QColor::fromRgba(argb));
    }
    return colors;
}

} // namespace tavrin
