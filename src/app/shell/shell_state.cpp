/*
 * Holds the shell's inputs and rebuilds both navigation models from them whenever the router's
 * location changes or any input setter runs. The panel width and the display name change
 * separately, each with its own signal. The router is held by reference and must outlive this
 * object.
 */
#include "app/shell/shell_state.h"

#include "app/router/router.h"
#include "platform/state/provider_scope.h"

#include <QJSEngine>

namespace tavrin {

ShellState::ShellState(Router &router, QObject *parent)
    : QObject(parent)
    , m_router(router) {
    // Connected before the first refresh, which fills both models and so resets them from empty.
    connect(&m_router, &Router::locationChanged, this, &ShellState::refresh);
    refresh();
}

ShellState *ShellState::create(QQmlEngine *, QJSEngine *) {
    auto *instance = ProviderScope::current() ? ProviderScope::current()->get<ShellState>() : nullptr;
    Q_ASSERT_X(instance, "Shell", "the application scope provides the shell state before QML loads");
    // C++ ownership keeps the QML engine from deleting the scope's instance.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void ShellState::dragSidePanel(double dx, double windowWidth) {
    // The drag adds to the current width: at 280 with dx 50 in an 800-pixel window the limit is
    // 320, so the width becomes 320, not 330.
    const double width = clampSidePanelWidth(m_sidePanelWidth + dx, windowWidth);
    if (width != m_sidePanelWidth) {
        m_sidePanelWidth = width;
        emit sidePanelWidthChanged();
    }
}

QString ShellState::avatarLetter() const {
    return tavrin::avatarLetter(m_displayName);
}

void ShellState::setCounts(std::optional<SectionCounts> counts) {
    m_inputs.counts = std::move(counts);
    refresh();
}

void ShellState::setReminderCount(std::optional<int> count) {
    m_inputs.reminderCount = count;
    refresh();
}

void ShellState::setTrashCount(std::optional<int> count) {
    m_inputs.trashCount = count;
    refresh();
}

void ShellState::setCollectionSelected(bool selected) {
    m_inputs.collectionSelected = selected;
    refresh();
}

void ShellState::setDisplayName(const QString &name) {
    if (name != m_displayName) {
        m_displayName = name;
        emit userChanged();
    }
}

void ShellState::refresh() {
    // The path is read again here, so every setter also picks up the current location.
    m_inputs.path = m_router.path();
    m_sidePanelRows.setRows(tavrin::sidePanelRows(m_inputs));
    m_menuRows.setRows(menuScreenRows(m_inputs.counts));
}

} // namespace tavrin
