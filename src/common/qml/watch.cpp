/*
 * Keeps one acquire on the provider set as target, releasing it on retarget and in the destructor;
 * a target that is not a provider counts as null.
 */
#include "common/qml/watch.h"

#include "platform/state/provider.h"

namespace tavrin {

Watch::Watch(QObject *parent)
    : QObject(parent) {}

Watch::~Watch() {
    if (m_target) {
        m_target->release();
    }
}

QObject *Watch::target() const {
    return m_target.data();
}

void Watch::setTarget(QObject *target) {
    auto *provider = qobject_cast<ProviderBase *>(target);
    if (provider == m_target) {
        return;
    }
    if (m_target) {
        m_target->release();
    }
    m_target = provider;
    if (m_target) {
        m_target->acquire();
    }
    emit targetChanged();
}

} // namespace tavrin
