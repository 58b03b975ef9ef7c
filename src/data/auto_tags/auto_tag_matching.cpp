/*
 * Evaluates auto-tag rules against cards as pure computation; the only write goes through the
 * AppendTags callback. Rules are first prepared, with their condition texts trimmed and
 * lower-cased. Cards become Subjects, with their texts lower-cased and the domain taken from the
 * URL when it is missing. Each test is then a plain QString comparison on ready text. matchesCard
 * and autoTagsForCard test single cards. planRuleApplications prepares each enabled rule once and
 * groups the matching card ids by rule; applyRulesToCards writes those groups and counts them.
 */
#include "data/auto_tags/auto_tag_matching.h"

#include <QUrl>
#include <algorithm>
#include <set>
#include <unordered_set>

namespace tavrin {

namespace {

// A condition with its wanted text ready: trimmed and lower-cased once per rule.
struct PreparedCondition {
    RuleField field;
    RuleOperator op;
    QString wanted;
};

struct PreparedRule {
    bool matchAll = true;
    std::vector<PreparedCondition> conditions;
};

// A card's tested texts, lower-cased once per card.
struct Subject {
    QString url;
    QString domain;
    QString title;
    QString description;
};

// matchesCard and autoTagsForCard prepare the rule on every call; planRuleApplications prepares
// each enabled rule once for all cards.
PreparedRule prepare(const AutoTagRule &rule) {
    PreparedRule prepared;
    prepared.matchAll = rule.matchAll;
    prepared.conditions.reserve(rule.conditions.size());
    for (const RuleCondition &condition : rule.conditions) {
        prepared.conditions.push_back(
            {condition.field, condition.op, QString::fromStdString(condition.value).trimmed().toLower()});
    }
    return prepared;
}

Subject subjectOf(const QString &url, const QString &title, const std::optional<QString> &description,
                  const std::optional<QString> &domain) {
    // An empty stored domain counts as missing, so the host taken from the URL is tested instead.
    const QString testedDomain = domain && !domain->isEmpty() ? *domain : domainOfUrl(url);
    return {url.toLower(), testedDomain.toLower(), title.toLower(),
            description.value_or(QString()).toLower()};
}

std::optional<QString> optionalText(const std::optional<std::string> &text) {
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

Subject subjectOf(const Card &card) {
    return subjectOf(QString::fromStdString(card.url), QString::fromStdString(card.title),
                     optionalText(card.description), optionalText(card.domain));
}

const QString &testedText(const Subject &subject, RuleField field) {
    switch (field) {
    case RuleField::domain:
        return subject.domain;
    case RuleField::title:
        return subject.title;
    case RuleField::description:
        return subject.description;
    case RuleField::url:
        break;
    }
    // The url case, and any value outside the listed ones, falls through to the URL text, so the
    // function always returns a reference.
    return subject.url;
}

bool holds(const PreparedCondition &condition, const Subject &subject) {
    // A blank wanted text, including one of only spaces, never matches; otherwise contains("")
    // would be true for every card.
    if (condition.wanted.isEmpty()) {
        return false;
    }
    const QString &tested = testedText(subject, condition.field);
    switch (condition.op) {
    case RuleOperator::equals:
        return tested == condition.wanted;
    case RuleOperator::startsWith:
        return tested.startsWith(condition.wanted);
    case RuleOperator::endsWith:
        return tested.endsWith(condition.wanted);
    case RuleOperator::contains:
        break;
    }
    return tested.contains(condition.wanted);
}

bool holds(const PreparedRule &rule, const Subject &subject) {
    // A rule without conditions never holds, whether it is all-of or any-of.
    if (rule.conditions.empty()) {
        return false;
    }
    for (const PreparedCondition &condition : rule.conditions) {
        const bool result = holds(condition, subject);
        // All-of stops at the first condition that fails and any-of at the first that holds.
        // Example: any-of with the results [false, true] returns true at the second condition.
        if (rule.matchAll && !result) {
            return false;
        }
        if (!rule.matchAll && result) {
            return true;
        }
    }
    // Reaching the end means all conditions held for all-of (true) or none held for any-of
    // (false).
    return rule.matchAll;
}

} // namespace

QString domainOfUrl(const QString &url) {
    // With StrictMode, malformed text fails to parse rather than being repaired; a text without a
    // scheme gives an empty result.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        return {};
    }
    const QString ace = parsed.host(QUrl::EncodeUnicode);
    if (ace.isEmpty()) {
        return {};
    }
    // The host is taken in ACE form and decoded with IgnoreIDNWhitelist, so every international
    // host comes out in Unicode, whatever its top-level domain.
    QString host = QUrl::fromAce(ace.toLatin1(), QUrl::IgnoreIDNWhitelist).toLower();
    if (host.startsWith(QLatin1String("www."))) {
        host.remove(0, 4);
    }
    return host;
}

bool matchesCard(const AutoTagRule &rule, const QString &url, const QString &title,
                 const std::optional<QString> &description, const std::optional<QString> &domain) {
    // The enabled flag is tested here because holds does not look at it.
    if (!rule.enabled || rule.conditions.empty()) {
        return false;
    }
    return holds(prepare(rule), subjectOf(url, title, description, domain));
}

bool matchesCard(const AutoTagRule &rule, const Card &card) {
    if (!rule.enabled || rule.conditions.empty()) {
        return false;
    }
    return holds(prepare(rule), subjectOf(card));
}

std::vector<std::string> autoTagsForCard(const std::vector<std::string> &existingTags,
                                         const std::vector<AutoTagRule> &rules, const QString &url,
                                         const QString &title, const std::optional<QString> &description,
                                         const std::optional<QString> &domain) {
    std::vector<std::string> result;
    std::set<std::string> present;
    const auto add = [&result, &present](const std::string &tag) {
        // The set remembers the tags already placed, so each tag keeps its first position.
        // Example: existing ["a"] and rule tags ["b", "a"] give ["a", "b"].
        if (present.insert(tag).second) {
            result.push_back(tag);
        }
    };
    for (const std::string &tag : existingTags) {
        add(tag);
    }
    const Subject subject = subjectOf(url, title, description, domain);
    for (const AutoTagRule &rule : rules) {
        if (rule.enabled && holds(prepare(rule), subject)) {
            for (const std::string &tag : rule.tags) {
                add(tag);
            }
        }
    }
    return result;
}

std::vector<RuleApplication> planRuleApplications(const std::vector<AutoTagRule> &rules,
                                                  const std::vector<Card> &cards) {
    // enabled, prepared and applications are parallel: index i in each refers to the same rule.
    // The pointers point into `rules` and are valid only for this call.
    std::vector<const AutoTagRule *> enabled;
    std::vector<PreparedRule> prepared;
    for (const AutoTagRule &rule : rules) {
        if (rule.enabled) {
            enabled.push_back(&rule);
            prepared.push_back(prepare(rule));
        }
    }
    if (enabled.empty()) {
        return {};
    }
    std::vector<RuleApplication> applications(enabled.size());
    for (const Card &card : cards) {
        const Subject subject = subjectOf(card);
        for (std::size_t i = 0; i < enabled.size(); ++i) {
            // Cards are visited in their given order, so each rule's card ids keep the card order.
            if (holds(prepared[i], subject)) {
                applications[i].cardIds.push_back(card.id);
            }
        }
    }
    std::vector<RuleApplication> result;
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        // A matching rule counts as applied even without tags; it simply writes nothing.
        if (!applications[i].cardIds.empty()) {
            applications[i].tags = enabled[i]->tags;
            result.push_back(std::move(applications[i]));
        }
    }
    return result;
}

QCoro::Task<RulesAppliedCount> applyRulesToCards(std::vector<AutoTagRule> rules, std::vector<Card> cards,
                                                 AppendTags append) {
    std::vector<RuleApplication> applications = planRuleApplications(rules, cards);
    // touched is filled before the empty-tags check, so cards matched only by tagless rules also
    // count. Example: rule A matches {c1, c2} and rule B matches {c2}, giving rulesApplied 2 and
    // cardsTouched 2.
    std::unordered_set<std::string> touched;
    for (RuleApplication &application : applications) {
        for (const std::string &id : application.cardIds) {
            touched.insert(id);
        }
        if (application.tags.empty()) {
            continue;
        }
        // Appends run one after another. A throw leaves the later rules unwritten and returns no
        // count.
        co_await append(std::move(application.cardIds), std::move(application.tags));
    }
    co_return RulesAppliedCount{static_cast<int>(applications.size()), static_cast<int>(touched.size())};
}

int enabledCount(const std::vector<AutoTagRule> &rules) {
    return static_cast<int>(
        std::count_if(rules.begin(), rules.end(), [](const AutoTagRule &rule) { return rule.enabled; }));
}

QString rulesAppliedMessage(const RulesAppliedCount &count) {
    // The text depends on cardsTouched only. Example: {2, 5} gives "Применено правил: 2 ·
    // закладок: 5".
    if (count.cardsTouched > 0) {
        return QStringLiteral("Применено правил: %1 · закладок: %2")
            .arg(count.rulesApplied)
            .arg(count.cardsTouched);
    }
    return QStringLiteral("Ни одна закладка не подошла под правила");
}

} // namespace tavrin
