// The organisation's hot paths:
// - building the side panel's tree rows for 2,000 collections (nested five levels deep, half of
//   the nodes expanded), with the baseline of copying the same 2,000 records once, measured in
//   the same run; and patching the model with the rows after one node changes;
// - the side panel's whole rebuild for those 2,000 collections (tree rows, drop targets, menu rows
//   with counts, both models patched) after the selection moves, which happens on every click;
// - applying all auto-tag rules to a 10,000-card account against the local backend: the time,
//   the number of requests (reads and procedure calls, counted at a relay in front of the
//   backend), and, as the baseline, the same card read alone.
//
// The rule part needs the local backend: TAVRIN_BACKEND_ENV names its env file
// (scripts/local-backend.sh start <dir> writes <dir>/backend.env).

#include "backend_proxy.h"
#include "data/auto_tags/apply_rules.h"
#include "data/data_providers.h"
#include "data/sharing/sharing_rules.h"
#include "organisation/core/collection_tree.h"
#include "organisation/core/collection_tree_model.h"
#include "support/run_to_end.h"
#include "test_account.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavrin;
using namespace tavrin::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kCollections = 2'000;
constexpr int kCards = 10'000;
constexpr int kRuns = 21;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Five levels: 400 roots, each with a chain of four descendants.
std::vector<Collection> nestedCollections(QStringList &expanded) {
    std::vector<Collection> list;
    list.reserve(kCollections);
    for (int i = 0; i < kCollections; ++i) {
        Collection c;
        c.id = "c" + std::to_string(i);
        c.userId = "me";
        c.name = "Коллекция " + std::to_string(i);
        if (i % 5 != 0) {
            c.parentId = "c" + std::to_string(i - 1);
        }
        if (i % 2 == 0) {
            expanded << QString::fromStdString(c.id);
        }
        list.push_back(std::move(c));
    }
    return list;
}

void treeBench() {
    QStringList expanded;
    const std::vector<Collection> list = nestedCollections(expanded);
    const CollectionTreeInputs inputs{&list, QStringLiteral("me"), expanded, QStringLiteral("c42")};
    std::vector<double> build;
    std::vector<double> copy;
    std::size_t rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<Collection> copied = list;
        copy.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        rows = collectionTreeRows(inputs).size();
        build.push_back(timer.nsecsElapsed() / 1e6);
        (void)copied;
    }
    CollectionTreeModel model;
    model.setRows(collectionTreeRows(inputs));
    QStringList toggled = expanded;
    toggled.removeAll(QStringLiteral("c0"));
    const CollectionTreeInputs collapsed{&list, QStringLiteral("me"), toggled, QStringLiteral("c42")};
    std::vector<double> patch;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        model.setRows(collectionTreeRows(run % 2 == 0 ? collapsed : inputs));
        patch.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double b = median(build);
    const double c = median(copy);
    std::printf("tree rows for %d collections (%zu rows shown): %.2f ms median of %d; baseline copy of the "
                "records %.2f ms; ratio %.1f\n",
                kCollections, rows, b, kRuns, c, c > 0 ? b / c : 0.0);
    std::printf("model patch after one node toggles (rows rebuilt + diff): %.2f ms median\n", median(patch));
}

// What CollectionPanelState::rebuild() does on a change of selection, expansion or counts (the
// prepared tree is reused), and what it does once when the list itself changes.
void panelBench() {
    QStringList expanded;
    const std::vector<Collection> list = nestedCollections(expanded);
    QHash<QString, int> counts;
    for (const Collection &collection : list) {
        counts.insert(QString::fromStdString(collection.id), 3);
    }
    std::vector<double> prepare;
    CollectionTreeIndex index;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<Collection> writable = writableCollections(list, QStringLiteral("me"), {});
        index = CollectionTreeIndex(list, QStringLiteral("me"), &writable);
        prepare.push_back(timer.nsecsElapsed() / 1e6);
    }
    CollectionTreeModel tree;
    CollectionTreeModel menu;
    std::vector<double> rebuild;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<QString> selected = QStringLiteral("c%1").arg(run * 95 % kCollections);
        QElapsedTimer timer;
        timer.start();
        tree.setRows(index.treeRows(expanded, selected));
        menu.setRows(index.menuRows(counts, selected));
        rebuild.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf(
        "side panel rebuild for %d collections after the selection moves (tree %d rows, menu %d rows): "
        "%.2f ms median of %d, worst %.2f ms\n",
        kCollections, tree.rowCount(), menu.rowCount(), median(rebuild), kRuns,
        *std::max_element(rebuild.begin(), rebuild.end()));
    std::printf("the tree prepared again after the list changed (drop targets included): %.2f ms median\n",
                median(prepare));
}

void rulesBench() {
    const LocalBackend backend = LocalBackend::fromEnvironment();
    BackendProxy relay(backend.config.baseUrl);
    auto account = TestAccount::create(backend, QStringLiteral("bench-rules"), relay.url());
    Json rows = Json::array();
    const char *hosts[] = {"qt.io", "kde.org", "github.com", "example.test", "habr.com"};
    for (int i = 0; i < kCards; ++i) {
        rows.push_back({{"title", "card " + std::to_string(i)},
                        {"url", std::string("https://") + hosts[i % 5] + "/" + std::to_string(i)},
                        {"created_at", seededCreatedAt(i)}});
    }
    account->insertCards(rows, 1000);
    DataProviders data(account->client());
    std::vector<AutoTagRule> rules;
    for (int i = 0; i < 20; ++i) {
        AutoTagRule rule;
        rule.name = "rule " + std::to_string(i);
        rule.matchAll = false;
        rule.conditions = {{RuleField::domain, RuleOperator::equals, hosts[i % 5]},
                           {RuleField::title, RuleOperator::endsWith, std::to_string(i % 10)}};
        rule.tags = {"tag" + std::to_string(i)};
        rules.push_back(std::move(rule));
    }
    QElapsedTimer timer;
    timer.start();
    const auto read = runToEnd(data.cardRepository().fetchCards(CardFilter{}));
    const double readMs = timer.nsecsElapsed() / 1e6;
    const int readRequests = relay.requestHeads().size();
    const int before = relay.requestHeads().size();
    timer.restart();
    const auto applied = runToEnd(
        applyRulesToUserCards(data.cardRepository(), data.autoTagRuleRepository(), rules, account->userId()));
    const double applyMs = timer.nsecsElapsed() / 1e6;
    if (!applied.value || !read.value) {
        std::fprintf(stderr, "apply failed: %s %s\n", applied.error.c_str(), read.error.c_str());
        return;
    }
    const int requests = relay.requestHeads().size() - before;
    const int appends = relay.countRequests(QByteArrayLiteral("/rpc/append_tags_to_bookmarks"));
    std::printf("apply 20 rules to %d cards: %.0f ms, %d requests (%d card reads, %d procedure calls); rules "
                "applied %d, cards touched %d\n",
                kCards, applyMs, requests, requests - appends, appends, applied.value->rulesApplied,
                applied.value->cardsTouched);
    std::printf("baseline: reading the %zu cards alone %.0f ms in %d requests; ratio %.2f\n",
                read.value->size(), readMs, readRequests, readMs > 0 ? applyMs / readMs : 0.0);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    treeBench();
    panelBench();
    if (qEnvironmentVariableIsSet("TAVRIN_BACKEND_ENV")) {
        try {
            rulesBench();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "rules benchmark: %s\n", e.what());
            return 1;
        }
    } else {
        std::printf("rules benchmark skipped: TAVRIN_BACKEND_ENV is not set\n");
    }
    return 0;
}
