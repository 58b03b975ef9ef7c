/*
 * Maps a key press to a shell action in three steps: shortcutIntent finds the binding whose key
 * and exact modifiers match, shortcutActs filters the intent by the router's screen name and by
 * whether a text field has the focus, and run performs it. Search and selection changes act
 * directly on the router and the selection notifier, taken from the provider scope or passed in as
 * Parts. New card, trash, favourite and help are left to the view through signals. Any part may be
 * null; the actions that need one then do nothing but still report the key as taken.
 */
#include "app/shell/app_shortcuts.h"

#include "app/router/router.h"
#include "data/cards/card_list_notifier.h"
#include "data/selection/card_selection_notifier.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

const std::vector<ShortcutBinding> &appShortcuts() {
    // Function-local static, built once on first call and shared by the lookup and by
    // shortcutActs, so a key and its textFieldKeeps flag live in one place. A key may appear twice
    // with a different Ctrl flag: F with Ctrl opens search, F alone toggles the favourite.
    static const std::vector<ShortcutBinding> table{
        {Qt::Key_N, true, ShortcutIntent::newCard, false},
        {Qt::Key_F, true, ShortcutIntent::openSearch, false},
        {Qt::Key_Delete, false, ShortcutIntent::deleteSelected, true},
        {Qt::Key_A, true, ShortcutIntent::selectAll, true},
        {Qt::Key_Escape, false, ShortcutIntent::clearSelection, false},
        {Qt::Key_F, false, ShortcutIntent::toggleFavorite, true},
        {Qt::Key_Slash, true, ShortcutIntent::showShortcuts, false},
    };
    return table;
}

std::optional<ShortcutIntent> shortcutIntent(int key, Qt::KeyboardModifiers modifiers) {
    // Num Lock shows up as the keypad flag on the keypad's keys.
    const Qt::KeyboardModifiers relevant =
        modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const ShortcutBinding &binding : appShortcuts()) {
        const Qt::KeyboardModifiers wanted = binding.ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // The comparison is exact: Ctrl+Shift+F gives relevant = Control|Shift, which equals
        // neither Control nor NoModifier, so nothing matches and the result is none. The first
        // matching row wins.
        if (binding.key == key && relevant == wanted) {
            return binding.intent;
        }
    }
    return std::nullopt;
}

bool shortcutActs(ShortcutIntent intent, const QString &screen, bool textFieldFocused) {
    // Inside a text field, a key the field uses itself (Delete, Ctrl+A, plain F) is refused
    // whatever the screen; the other keys still act.
    if (textFieldFocused) {
        for (const ShortcutBinding &binding : appShortcuts()) {
            if (binding.intent == intent && binding.textFieldKeeps) {
                return false;
            }
        }
    }
    if (screen == QStringLiteral("trash") &&
        (intent == ShortcutIntent::deleteSelected || intent == ShortcutIntent::selectAll)) {
        return false;
    }
    // F acts on the screens that have an active card: the card page's card, or the cards chosen
    // on a list.
    if (intent == ShortcutIntent::toggleFavorite) {
        // An empty screen name, which handleKey passes when there is no router, fails all three
        // checks, so F then does nothing.
        return screen == QLatin1String("card") || screen == QLatin1String("cardList") ||
               screen == QLatin1String("collection");
    }
    return true;
}

// Rows for the help dialog only; nothing here matches keys against them, so the last row, Ctrl +
// Shift + S, has no binding in appShortcuts and handleKey never takes that combination.
const std::vector<ShortcutHelpEntry> &shortcutHelpEntries() {
    static const std::vector<ShortcutHelpEntry> entries{
        {QStringLiteral("Ctrl + N"), QStringLiteral("Новая карточка"),
         QStringLiteral("Открыть окно добавления карточки")},
        {QStringLiteral("Ctrl + F"), QStringLiteral("Поиск"), QStringLiteral("Перейти на экран поиска")},
        {QStringLiteral("Ctrl + A"), QStringLiteral("Выделить всё"),
         QStringLiteral("Выделить все закладки в текущем списке")},
        {QStringLiteral("Delete"), QStringLiteral("Удалить выделенные"),
         QStringLiteral("Переместить выделенные закладки в корзину")},
        {QStringLiteral("Esc"), QStringLiteral("Снять выделение"),
         QStringLiteral("Выйти из режима множественного выделения")},
        {QStringLiteral("F"), QStringLiteral("Избранное"),
         QStringLiteral("Переключить избранное у активной закладки")},
        {QStringLiteral("Ctrl + /"), QStringLiteral("Справка"), QStringLiteral("Показать это окно")},
        {QStringLiteral("Ctrl + Shift + S"), QStringLiteral("Сохранить страницу"),
         QStringLiteral("Расширение браузера — быстрое сохранение текущей страницы")},
    };
    return entries;
}

ShellShortcuts::ShellShortcuts(QObject *parent)
    : QObject(parent) {
    // Without a current scope the parts stay null, and the actions in run that need them become
    // no-ops.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_parts.router = scope->get<Router>();
        m_parts.list = scope->get<CardListNotifier>();
        m_parts.selection = scope->get<CardSelectionNotifier>();
    }
}

ShellShortcuts::ShellShortcuts(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {}

QVariantList ShellShortcuts::helpEntries() const {
    QVariantList rows;
    for (const ShortcutHelpEntry &entry : shortcutHelpEntries()) {
        rows.append(QVariantMap{{QStringLiteral("keys"), entry.keys},
                                {QStringLiteral("title"), entry.title},
                                {QStringLiteral("description"), entry.description}});
    }
    return rows;
}

bool ShellShortcuts::handleKey(int key, int modifiers, bool textFieldFocused) {
    // The modifiers arrive as a plain int through the invokable call and are turned back into
    // flags.
    const std::optional<ShortcutIntent> intent = shortcutIntent(key, Qt::KeyboardModifiers(modifiers));
    if (!intent) {
        return false;
    }
    const QString screen = m_parts.router ? m_parts.router->screen() : QString();
    if (!shortcutActs(*intent, screen, textFieldFocused)) {
        return false;
    }
    // Once an intent passes both checks the key counts as taken, because run returns true for
    // every intent.
    return run(*intent);
}

bool ShellShortcuts::run(ShortcutIntent intent) {
    switch (intent) {
    case ShortcutIntent::newCard:
        emit newCardRequested();
        return true;
    case ShortcutIntent::openSearch:
        if (m_parts.router) {
            m_parts.router->go(QStringLiteral("/search"));
        }
        return true;
    case ShortcutIntent::deleteSelected: {
        CardSelectionNotifier *selection = m_parts.selection;
        // Delete does nothing unless multi-selection mode is on with at least one card chosen, yet
        // it still reports the key as taken.
        if (!selection || !selection->selectionMode() || selection->count() == 0) {
            return true;
        }
        // The selection bar's own action: the cards the user may not change are left out and
        // counted, and the snack bar offers the undo.
        emit trashSelectedRequested();
        return true;
    }
    case ShortcutIntent::selectAll: {
        if (!m_parts.selection) {
            return true;
        }
        QStringList ids;
        // Only a list in the Ready state supplies ids; while it loads or after a failure,
        // selectAllCards receives an empty list.
        if (m_parts.list && m_parts.list->status() == CardListNotifier::Ready) {
            for (const Card &card : m_parts.list->cards()) {
                ids.append(QString::fromStdString(card.id));
            }
        }
        m_parts.selection->selectAllCards(ids);
        return true;
    }
    case ShortcutIntent::clearSelection:
        if (m_parts.selection) {
            m_parts.selection->clearCardSelection();
        }
        return true;
    case ShortcutIntent::showShortcuts:
        emit shortcutsHelpRequested();
        return true;
    case ShortcutIntent::toggleFavorite:
        emit favoriteRequested();
        return true;
    }
    // Reached only for a value outside the enum, since every case returns.
    return false;
}

} // namespace tavrin
