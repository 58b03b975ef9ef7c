/*
 * Counts each provider's watchers; a release at zero is ignored, and only an auto-dispose provider
 * that drops to zero disposes its state, then emits disposed().
 */
#include "platform/state/provider.h"

namespace tavrin {

ProviderBase::ProviderBase(Lifetime lifetime, QObject *parent)
    : QObject(parent)
    , m_lifetime(lifetime) {}

void ProviderBase::acquire() {
    ++m_watchers;
    emit watchersChanged();
}

void ProviderBase::release() {
    if (m_watchers == 0) {
        return;
    }
    --m_watchers;
    emit watchersChanged();
    if (m_watchers == 0 && isAutoDispose()) {
        dispose();
        emit disposed();
    }
}

} // namespace tavrin
