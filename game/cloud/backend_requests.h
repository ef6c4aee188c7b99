#pragma once
// Requests to the hosted backend a routine can await, as engine::Fetch awaits an HTTP answer:
//
//   const platform::DatabaseReference at = root.Child("appVersion").Child("minVal");
//   platform::DatabaseResult row = co_await game::ReadValue(backend, at);
//
// Each completes on the backend's thread and resumes the routine on the main one. The
// reference is taken from a variable: a temporary one would be destroyed twice by GCC 12
// (see "Awaited temporaries" in engine/core/routine.h), so it is refused.
#include <string>

#include "engine/core/routine.h"
#include "platform/backend.h"

namespace game {

/// One read of the value at `at`.
inline engine::Pending<platform::DatabaseResult> ReadValue(platform::Backend& backend,
                                                           const platform::DatabaseReference& at) {
    engine::Pending<platform::DatabaseResult> result;
    backend.GetValue(at, result.Resolver());
    return result;
}
engine::Pending<platform::DatabaseResult> ReadValue(platform::Backend&,
                                                    platform::DatabaseReference&&) = delete;

/// Writes `json` over the value at `at`.
inline engine::Pending<platform::DatabaseResult> WriteRawJson(platform::Backend& backend,
                                                              const platform::DatabaseReference& at,
                                                              std::string json) {
    engine::Pending<platform::DatabaseResult> result;
    backend.SetRawJsonValue(at, std::move(json), result.Resolver());
    return result;
}
engine::Pending<platform::DatabaseResult> WriteRawJson(platform::Backend&,
                                                       platform::DatabaseReference&&,
                                                       std::string) = delete;

inline engine::Pending<platform::DependencyStatus> CheckDependencies(platform::Backend& backend) {
    engine::Pending<platform::DependencyStatus> status;
    backend.CheckAndFixDependencies(status.Resolver());
    return status;
}

}  // namespace game
