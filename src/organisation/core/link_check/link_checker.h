#pragma once

// The link checker asks the server of every card's link whether the page is still there and
// stores the answer on the card. It only measures and stores: which cards count as broken is the
// backend's decision, made from the stored statuses.

#include "models/card.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace tavrin {

// A status that needs the user's attention: no answer (0) or an HTTP error (400 and above).
constexpr bool isProblemStatus(int status) noexcept {
    return status == 0 || status >= 400;
}

// The HTTP status of the link, as the server finally answers HEAD (GET when HEAD is not allowed:
// 405 or 501), following redirects as the page fetcher does. 0 for a text that is not an http or
// https address as it stands (blanks around it included), for a failure, and when an answer does
// not come within `deadline` (each of HEAD and GET has its own). Never throws. Without `network`
// the check makes its own client and closes it afterwards; a given one must outlive the check.
QCoro::Task<int> checkUrl(QString urlText, std::chrono::milliseconds deadline = std::chrono::seconds(8),
                          QNetworkAccessManager *network = nullptr);

struct LinkCheckSettings {
    enum class Schedule {
        Batches,       // a group of checks at once; the next group starts when all have finished
        SlidingWindow, // a new check starts whenever one finishes
    };

    std::chrono::milliseconds requestDeadline{std::chrono::seconds(8)};
    int inFlight = 5; // checks at once, at most
    // Measured (bench_link_check, 2,000 links): against servers answering in 50-500 ms, batches took
    // 1.52 times as long as a window with the same limit (179 s against 118 s).
    Schedule schedule = Schedule::SlidingWindow;
    // Statuses are stored after every this many checks, so that an interrupted run keeps what it
    // found; one write per status code in each.
    int checksPerWrite = 100;
};

struct LinkCheckOutcome {
    int checked = 0;  // cards with a link, all of them checked
    int problems = 0; // of those, with a problem status
    int stored = 0;   // statuses the backend took; the rest were refused or their cards are gone
};

// Stores one status on the named cards; answers how many it stored. Fails only for good.
using LinkStatusWriter = std::function<QCoro::Task<int>(std::vector<std::string> ids, int status)>;
// (done, total): checks finished and the number of cards with a link.
using LinkCheckProgress = std::function<void(int, int)>;

class LinkChecker {
public:
    explicit LinkChecker(LinkStatusWriter writer, LinkCheckSettings settings = {},
                         QNetworkAccessManager *network = nullptr);

    // Checks every card whose link is not blank and stores the statuses, grouped by status in
    // the order the statuses first came, after every `checksPerWrite` checks. A failed write ends
    // the run with its error; the statuses stored before stay. The checker may be dropped while
    // the run goes on.
    QCoro::Task<LinkCheckOutcome> checkAllLinks(std::vector<Card> cards, LinkCheckProgress progress) const;

private:
    LinkStatusWriter m_writer;
    LinkCheckSettings m_settings;
    QNetworkAccessManager *m_network;
};

} // namespace tavrin
