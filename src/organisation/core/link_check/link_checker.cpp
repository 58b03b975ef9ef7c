#include "organisation/core/link_check/link_checker.h"

#include "services/page_fetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tavrin {

namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (compatible; TavrinBot/1.0)");

// The only header we set; Qt adds its own transport headers.
QNetworkRequest checkRequest(const QUrl &url) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kUserAgent);
    return request;
}

// Only web addresses are ever requested: Qt would also read file: and qrc: addresses, and a
// card's link may come from anyone who shares a collection.
std::optional<QUrl> checkableUrl(const QString &text) {
    if (text.isEmpty() || text != text.trimmed()) {
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// The body of a GET is never wanted: the status in its head is the answer.
bool noBody(const HttpResponseHead &) {
    return false;
}

QCoro::Task<int> statusOf(QNetworkAccessManager *network, QUrl url, QByteArray verb,
                          std::chrono::milliseconds deadline) {
    RedirectingRequest request{std::move(verb), checkRequest, HttpLimits{deadline, 0}, noBody};
    const HttpResponse response =
        co_await sendFollowingRedirects(network, std::move(url), std::move(request));
    co_return response.status();
}

struct Candidate {
    std::string id;
    QString url;
};

// Statuses and the cards that got them, in the order each status first came.
class StatusGroups {
public:
    void add(int status, std::string id) {
        const auto [at, added] = m_index.try_emplace(status, m_groups.size());
        if (added) {
            m_groups.push_back({status, {}});
        }
        m_groups[at->second].second.push_back(std::move(id));
    }
    std::vector<std::pair<int, std::vector<std::string>>> take() {
        m_index.clear();
        return std::exchange(m_groups, {});
    }

private:
    std::vector<std::pair<int, std::vector<std::string>>> m_groups;
    std::unordered_map<int, std::size_t> m_index;
};

// What the checks of one run share: they run on the one event loop, one after another between
// their awaits, so no locking is needed.
struct RunState {
    std::vector<Candidate> candidates;
    std::size_t next = 0;
    LinkCheckOutcome outcome;
    StatusGroups pending;
    LinkCheckProgress progress;
};

// Takes the next unchecked candidate below `end` until there is none.
QCoro::Task<> checkWorker(std::shared_ptr<RunState> state, std::size_t end,
                          std::chrono::milliseconds deadline, QNetworkAccessManager *network) {
    while (state->next < end) {
        const Candidate &candidate = state->candidates[state->next++];
        const int status = co_await checkUrl(candidate.url, deadline, network);
        state->pending.add(status, candidate.id);
        if (isProblemStatus(status)) {
            ++state->outcome.problems;
        }
        ++state->outcome.checked;
        if (state->progress) {
            state->progress(state->outcome.checked, static_cast<int>(state->candidates.size()));
        }
    }
}

// Runs the checks of candidates [from, end) with at most `inFlight` at once.
QCoro::Task<> checkRange(std::shared_ptr<RunState> state, std::size_t end, LinkCheckSettings settings,
                         QNetworkAccessManager *network) {
    const auto inFlight = static_cast<std::size_t>(std::max(1, settings.inFlight));
    while (state->next < end) {
        const std::size_t roundEnd = settings.schedule == LinkCheckSettings::Schedule::Batches
                                         ? std::min(end, state->next + inFlight)
                                         : end;
        const std::size_t workers = std::min(inFlight, roundEnd - state->next);
        std::vector<QCoro::Task<>> running;
        running.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) {
            running.push_back(checkWorker(state, roundEnd, settings.requestDeadline, network));
        }
        for (QCoro::Task<> &worker : running) {
            co_await std::move(worker);
        }
    }
}

QCoro::Task<int> writeGroups(LinkStatusWriter writer,
                             std::vector<std::pair<int, std::vector<std::string>>> groups) {
    int stored = 0;
    for (auto &[status, ids] : groups) {
        const int written = co_await writer(std::move(ids), status);
        stored += written;
    }
    co_return stored;
}

QCoro::Task<LinkCheckOutcome> runChecks(LinkStatusWriter writer, LinkCheckSettings settings,
                                        QNetworkAccessManager *network, std::vector<Card> cards,
                                        LinkCheckProgress progress) {
    auto state = std::make_shared<RunState>();
    state->progress = std::move(progress);
    for (Card &card : cards) {
        if (!QString::fromStdString(card.url).trimmed().isEmpty()) {
            state->candidates.push_back({std::move(card.id), QString::fromStdString(card.url)});
        }
    }
    cards.clear();
    const std::size_t total = state->candidates.size();
    const auto perWrite = static_cast<std::size_t>(std::max(1, settings.checksPerWrite));
    // A write runs while the next checks do; writes still follow one another.
    std::optional<QCoro::Task<int>> writing;
    while (state->next < total) {
        co_await checkRange(state, std::min(total, state->next + perWrite), settings, network);
        if (writing) {
            const int stored = co_await std::move(*writing);
            state->outcome.stored += stored;
        }
        writing.emplace(writeGroups(writer, state->pending.take()));
    }
    if (writing) {
        const int stored = co_await std::move(*writing);
        state->outcome.stored += stored;
    }
    const LinkCheckOutcome outcome = state->outcome;
    co_return outcome;
}

} // namespace

QCoro::Task<int> checkUrl(QString urlText, std::chrono::milliseconds deadline,
                          QNetworkAccessManager *network) {
    const std::optional<QUrl> url = checkableUrl(urlText);
    if (!url) {
        co_return 0;
    }
    try {
        // We resume inside a reply's finished(): its manager may only go later.
        std::unique_ptr<QNetworkAccessManager, QScopedPointerDeleteLater> ownNetwork;
        if (network == nullptr) {
            ownNetwork.reset(new QNetworkAccessManager);
            network = ownNetwork.get();
        }
        int status = co_await statusOf(network, *url, QByteArrayLiteral("HEAD"), deadline);
        if (status == 405 || status == 501) {
            status = co_await statusOf(network, *url, QByteArrayLiteral("GET"), deadline);
        }
        co_return status;
    } catch (...) {
        // No answer in time, no connection, a redirect to nowhere: the link gives no page.
    }
    co_return 0;
}

LinkChecker::LinkChecker(LinkStatusWriter writer, LinkCheckSettings settings, QNetworkAccessManager *network)
    : m_writer(std::move(writer))
    , m_settings(settings)
    , m_network(network) {}

QCoro::Task<LinkCheckOutcome> LinkChecker::checkAllLinks(std::vector<Card> cards,
                                                         LinkCheckProgress progress) const {
    return runChecks(m_writer, m_settings, m_network, std::move(cards), std::move(progress));
}

} // namespace tavrin
