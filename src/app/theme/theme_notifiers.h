#pragma once

// The two appearance choices kept in the preference store: the theme mode and the accent.
// Both start at their defaults and take the stored value once it has been read; a setter
// changes the state at once and then stores it.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavrin {

class Preferences;

class ThemeModeNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeMode)
    QML_UNCREATABLE("provided by the application scope")
    Q_PROPERTY(Mode mode READ mode WRITE setThemeMode NOTIFY modeChanged)

public:
    // The stored integers are the enum values.
    enum Mode { System = 0, Light = 1, Dark = 2 };
    Q_ENUM(Mode)

    explicit ThemeModeNotifier(Preferences &preferences, QObject *parent = nullptr);

    Mode mode() const noexcept { return m_mode; }
    Q_INVOKABLE void setThemeMode(Mode mode);

    // Maps a stored integer: 0, 1, 2 select a mode, anything else follows the system.
    static Mode modeFromStored(int stored) noexcept;

signals:
    void modeChanged();

private:
    void load();

    Preferences &m_preferences;
    Mode m_mode = System;
};

class AccentIndexNotifier : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AccentIndex)
    QML_UNCREATABLE("provided by the application scope")
    Q_PROPERTY(int index READ index WRITE setAccentIndex NOTIFY indexChanged)
    Q_PROPERTY(QColor seed READ seed NOTIFY indexChanged)
    Q_PROPERTY(QList<QColor> palette READ palette CONSTANT)

public:
    explicit AccentIndexNotifier(Preferences &preferences, QObject *parent = nullptr);

    // Stored unchanged: -1 selects the wallpaper colours, out-of-range values are clamped only
    // when the seed is derived.
    int index() const noexcept { return m_index; }
    Q_INVOKABLE void setAccentIndex(int index);

    QColor seed() const;
    QList<QColor> palette() const;

signals:
    void indexChanged();

private:
    void load();

    Preferences &m_preferences;
    int m_index = 0;
};

} // namespace tavrin
