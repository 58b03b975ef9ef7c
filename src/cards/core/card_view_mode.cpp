/*
 * Converts between the QML-facing CardViewMode values and ViewMode, and backs the HomeViewMode
 * singleton. HomeViewMode uses the provider scope's HomeViewModeProvider when one exists at
 * construction, and otherwise its own field. Reads and writes both go to whichever of the two
 * holds the value.
 */
#include "cards/core/card_view_mode.h"

#include "data/cards/card_providers.h"
#include "platform/state/provider_scope.h"

namespace tavrin {

ViewMode CardViewMode::toViewMode(int value) {
    switch (value) {
    case Grid:
        return ViewMode::grid;
    case Masonry:
        return ViewMode::masonry;
    case Headlines:
        return ViewMode::headlines;
    // Any value outside the three cases, List and negative numbers included, gives the list
    // layout.
    default:
        return ViewMode::list;
    }
}

CardViewMode::Value CardViewMode::fromViewMode(ViewMode mode) {
    switch (mode) {
    case ViewMode::grid:
        return Grid;
    case ViewMode::masonry:
        return Masonry;
    case ViewMode::headlines:
        return Headlines;
    case ViewMode::list:
        break;
    }
    return List;
}

HomeViewMode::HomeViewMode(QObject *parent)
    : QObject(parent) {
    // The scope is looked up only here, so a scope set up after the singleton is made is never
    // used.
    if (ProviderScope *scope = ProviderScope::current()) {
        m_provider = scope->get<HomeViewModeProvider>();
    }
    if (m_provider) {
        connect(m_provider, &ProviderBase::changed, this, &HomeViewMode::modeChanged);
    }
}

CardViewMode::Value HomeViewMode::mode() const {
    // m_provider is a QPointer, so once the provider is destroyed the mode falls back to
    // m_ownMode.
    return m_provider ? CardViewMode::fromViewMode(m_provider->value()) : m_ownMode;
}

void HomeViewMode::setMode(CardViewMode::Value mode) {
    if (mode == this->mode()) {
        return;
    }
    // Through the provider, modeChanged arrives by the connection to its changed signal rather
    // than being emitted here.
    if (m_provider) {
        m_provider->set(CardViewMode::toViewMode(mode));
    } else {
        m_ownMode = mode;
        emit modeChanged();
    }
}

} // namespace tavrin
