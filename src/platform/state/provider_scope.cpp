/*
 * Tracks the one live scope in a file-level pointer; construction asserts none exists and
 * registers itself, destruction clears the pointer only while it still points here.
 */
#include "platform/state/provider_scope.h"

namespace tavrin {

namespace {
ProviderScope *s_current = nullptr;
} // namespace

ProviderScope::ProviderScope(QObject *parent)
    : QObject(parent) {
    Q_ASSERT_X(!s_current, "ProviderScope", "only one provider scope may exist at a time");
    s_current = this;
}

ProviderScope::~ProviderScope() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

ProviderScope *ProviderScope::current() noexcept {
    return s_current;
}

} // namespace tavrin
