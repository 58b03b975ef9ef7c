#include "app/memory_tuning.h"

#include "data/cards/card_list_notifier.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavrin {

void limitMallocArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

FreedMemoryReleaser::FreedMemoryReleaser(CardListNotifier &list, QObject *parent)
    : QObject(parent) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(1000);
    connect(&m_quiet, &QTimer::timeout, this, [] { releaseFreedMemory(); });
    const auto restart = [this] { m_quiet.start(); };
    connect(&list, &CardListNotifier::statusChanged, this, restart);
    connect(&list, &CardListNotifier::loadingMoreChanged, this, restart);
    // Once after start-up too: building the first screen frees much of what it allocated.
    m_quiet.start();
}

} // namespace tavrin
