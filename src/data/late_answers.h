#pragma once

// The guard a list notifier keeps against answers that arrive late. Every load, and every
// change of the signed-in user, starts a new generation; a user change also starts a new owner.
// A request takes a ticket when it starts and asks it, once its answer is in, whether the answer
// still belongs:
//   * a load's answer only while no later load or reset began (else it would show a stale list);
//   * a write's answer only while the same user's list is held (else it would patch the next
//     user's list), whatever loads came meanwhile.
// A ticket outlives its notifier safely: once the notifier is gone no answer belongs.

#include <QtGlobal>
#include <memory>

namespace tavrin {

class LateAnswerGuard {
    struct Epochs {
        quint64 owner = 0;
        quint64 generation = 0;
    };

public:
    class Ticket {
    public:
        bool current() const {
            const std::shared_ptr<const Epochs> epochs = m_epochs.lock();
            return epochs && epochs->owner == m_owner && (!m_load || epochs->generation == m_generation);
        }

    private:
        friend class LateAnswerGuard;
        Ticket(const std::shared_ptr<Epochs> &epochs, bool load)
            : m_epochs(epochs)
            , m_owner(epochs->owner)
            , m_generation(epochs->generation)
            , m_load(load) {}

        std::weak_ptr<const Epochs> m_epochs;
        quint64 m_owner;
        quint64 m_generation;
        bool m_load;
    };

    // A new load: every older load's answer is dropped from now on.
    Ticket load() {
        ++m_epochs->generation;
        return Ticket(m_epochs, true);
    }
    // A write: its answer belongs as long as the owner stays.
    Ticket write() const { return Ticket(m_epochs, false); }
    // Holds until the next load or reset (a load put off to later).
    Ticket snapshot() const { return Ticket(m_epochs, true); }
    // Another user (or none): every answer still out is dropped.
    void ownerGone() {
        ++m_epochs->owner;
        ++m_epochs->generation;
    }

private:
    std::shared_ptr<Epochs> m_epochs = std::make_shared<Epochs>();
};

} // namespace tavrin
