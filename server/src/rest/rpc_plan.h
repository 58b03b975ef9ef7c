#pragma once

#include "rest/rest_plan.h"

namespace tavrin::server {

// The overload of a procedure that takes exactly the given argument names (those with
// defaults may be left out).
Parsed<const FunctionInfo *> resolveFunction(const Catalog &catalog, const QString &name,
                                             const std::vector<QString> &argNames);
Parsed<RestPlan> planRpc(const RestCall &call, const FunctionInfo &function, const Json &args);

} // namespace tavrin::server
