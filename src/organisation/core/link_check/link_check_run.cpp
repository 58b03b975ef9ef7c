/*
 * Keeps one application-wide link check. It validates and stores the check mode. A run fetches the
 * user's own cards and hands them to LinkChecker with a status writer bound to the repository,
 * reporting progress through ProgressRun. When a run ends, it emits finished and shows either the
 * error or a summary.
 */
#include "organisation/core/link_check/link_check_run.h"

#include "common/describe_error.h"
#include "common/qml/snack_bar_controller.h"
#include "data/cards/card_repository.h"

#include <exception>

namespace tavrin {

// The repository is held by reference and must outlive the run.
LinkCheckRun::LinkCheckRun(const CardRepository &repository, SnackBarController *snackBars,
                           LinkCheckSettings settings, QObject *parent)
    : ProgressRun(snackBars, parent)
    , m_repository(repository)
    , m_settings(settings) {}

void LinkCheckRun::setMode(const QString &mode) {
    if (mode == m_mode || (mode != u"standard" && mode != u"strict" && mode != u"basic")) {
        return;
    }
    m_mode = mode;
    emit modeChanged();
}

void LinkCheckRun::start() {
    startAsync();
}

QString LinkCheckRun::summary(const LinkCheckOutcome &outcome) {
    QString text = QStringLiteral("Проверено %1 · проблемных: %2").arg(outcome.checked).arg(outcome.problems);
    // With checked 10 and stored 8, a note of 2 not stored is appended; when all are stored, no
    // note is added.
    if (outcome.stored < outcome.checked) {
        // Cards deleted meanwhile, or no longer the user's to change.
        text += QStringLiteral(" · не сохранено: %1").arg(outcome.checked - outcome.stored);
    }
    return text;
}

QCoro::Task<> LinkCheckRun::startAsync() {
    if (running()) {
        co_return;
    }
    // Marking the run as running before the first await makes a second start return at once.
    setProgress(true, 0, 0);
    const QPointer<LinkCheckRun> self(this);
    std::exception_ptr failure;
    LinkCheckOutcome outcome;
    try {
        // Only the user's own cards: the statuses are written on them.
        std::vector<Card> cards = co_await m_repository.fetchOwnCards();
        if (!self) {
            co_return;
        }
        int candidates = 0;
        for (const Card &card : cards) {
            // Counted with the same blank-after-trim rule the checker uses to pick its candidates,
            // so the total matches what it will check.
            candidates += QString::fromStdString(card.url).trimmed().isEmpty() ? 0 : 1;
        }
        setProgress(true, 0, candidates);
        const CardRepository *repository = &m_repository;
        const LinkStatusWriter writer = [repository](std::vector<std::string> ids, int status) {
            return repository->writeLinkStatuses(std::move(ids), status);
        };
        const LinkChecker checker(writer, m_settings);
        const LinkCheckProgress progress = [self](int done, int total) {
            if (self) {
                self->setProgress(true, done, total);
            }
        };
        outcome = co_await checker.checkAllLinks(std::move(cards), progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // hasRun turns true only after a run with a non-zero total, and then stays true.
    m_hasRun = m_hasRun || total() > 0;
    setProgress(false, done(), total());
    // Emitted after a failure as well, so pages reload either way.
    emit finished();
    say(failure ? describeError(failure, QStringLiteral("Ошибка проверки.")) : summary(outcome));
}

} // namespace tavrin
