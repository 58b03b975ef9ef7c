#pragma once

// The keys of every signed-in screen: one table of key combinations to intents, the rule of which
// intents act on which screen and while a text field has the focus, and the actions the shell
// binds to them. A combination names one key and exact modifiers: "Ctrl" means Control pressed
// and Shift, Alt and the system key released; a combination without "Ctrl" wants all four
// released. Num Lock does not matter; a held key repeats.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tavrin {

class Router;
class CardListNotifier;
class CardSelectionNotifier;

enum class ShortcutIntent {
    newCard,
    openSearch,
    deleteSelected,
    selectAll,
    clearSelection,
    toggleFavorite,
    showShortcuts,
};

struct ShortcutBinding {
    int key = 0; // Qt::Key
    bool ctrl = false;
    ShortcutIntent intent = ShortcutIntent::newCard;
    // The key means something to a focused text field (deleting, selecting its text, typing a
    // letter): there the field keeps it.
    bool textFieldKeeps = false;
};

// appShortcuts, in the order of the help.
const std::vector<ShortcutBinding> &appShortcuts();

// The intent of a key with its modifiers, or none.
std::optional<ShortcutIntent> shortcutIntent(int key, Qt::KeyboardModifiers modifiers);

// Whether the intent acts on the shell's screen (the router's screen name) in this state. On the
// trash screen the keys that select or trash cards of the card list do nothing: the trash has
// its own selection, and live cards must not mix into it.
bool shortcutActs(ShortcutIntent intent, const QString &screen, bool textFieldFocused);

struct ShortcutHelpEntry {
    QString keys;
    QString title;
    QString description;
};

// The rows of the help dialog "Горячие клавиши".
const std::vector<ShortcutHelpEntry> &shortcutHelpEntries();

class ShellShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ keys, title, description }] of the help dialog.
    Q_PROPERTY(QVariantList helpEntries READ helpEntries CONSTANT)

public:
    struct Parts {
        QPointer<Router> router{};
        QPointer<CardListNotifier> list{};
        QPointer<CardSelectionNotifier> selection{};
    };

    // From the provider scope.
    explicit ShellShortcuts(QObject *parent = nullptr);
    ShellShortcuts(Parts parts, QObject *parent);

    QVariantList helpEntries() const;

    // A key press that reached the shell; true when a shortcut took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool textFieldFocused);
    // The action of an intent, whatever key started it.
    bool run(ShortcutIntent intent);

signals:
    void newCardRequested();
    void shortcutsHelpRequested();
    // Delete with cards chosen: the view trashes them as the selection bar does.
    void trashSelectedRequested();
    // F: the view toggles the favourite of its active card (the card page's) or adds the chosen
    // cards to the favourites.
    void favoriteRequested();

private:
    Parts m_parts;
};

} // namespace tavrin
