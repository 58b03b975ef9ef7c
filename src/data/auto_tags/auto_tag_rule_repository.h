#pragma once

// Data access for table `auto_tag_rules`: the read of the user's rules. The writes belong to the
// auto-tag feature.

#include "models/auto_tag_rule.h"

#include <QCoro/QCoroTask>
#include <vector>

namespace tavrin {

class BackendClient;

class AutoTagRuleRepository {
public:
    explicit AutoTagRuleRepository(BackendClient &backend);

    // In sort order, then oldest first. The only read whose failure passes on unwrapped.
    QCoro::Task<std::vector<AutoTagRule>> fetchAutoTagRules() const;

    BackendClient &backend() const noexcept { return m_backend; }

private:
    BackendClient &m_backend;
};

} // namespace tavrin
