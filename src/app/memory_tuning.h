#pragma once

// How the process hands memory back. glibc gives every thread that allocates an arena of its
// own (the scene graph's render thread, the image loader, the network threads, the GL driver's
// workers), and keeps what a large read freed (the JSON of thousands of cards) for later use:
// both show as resident memory that nothing uses.

#include <QObject>
#include <QTimer>

namespace tavrin {

class CardListNotifier;

// At most two malloc arenas; call before the first thread starts. No effect outside glibc.
void limitMallocArenas();

// Returns the freed pages of the heap to the system. No effect outside glibc.
void releaseFreedMemory();

// Releases freed memory a quiet second after start-up and after each load of the card list has
// settled, when the parsed pages and replies of that load have been dropped.
class FreedMemoryReleaser : public QObject {
    Q_OBJECT

public:
    explicit FreedMemoryReleaser(CardListNotifier &list, QObject *parent = nullptr);

private:
    QTimer m_quiet;
};

} // namespace tavrin
