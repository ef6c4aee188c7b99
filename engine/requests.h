#pragma once
// Requests a routine can await, so that a request routine reads top to bottom:
//
//   platform::HttpRequest request;
//   request.url = timeServer;
//   platform::HttpResponse answer = co_await engine::Fetch(http, request);
//   platform::DatabaseResult row = co_await engine::ReadValue(backend, where);
//
// The request and the database reference are taken from a variable: a temporary one would
// be destroyed twice by GCC 12 (see "Awaited temporaries" in routine.h), so it is refused.
// The answer is kept by the callback, so stopping the routine before it comes is safe.
#include <string>

#include "engine/routine.h"
#include "platform/backend.h"
#include "platform/http.h"

namespace engine {

inline Pending<platform::HttpResponse> Fetch(platform::HttpClient& http,
                                             const platform::HttpRequest& request) {
    Pending<platform::HttpResponse> answer;
    http.Send(request, answer.Resolver());
    return answer;
}
Pending<platform::HttpResponse> Fetch(platform::HttpClient&, platform::HttpRequest&&) = delete;

/// One read of the value at `at`; completes on the backend's thread, resumes on the main one.
inline Pending<platform::DatabaseResult> ReadValue(platform::Backend& backend,
                                                   const platform::DatabaseReference& at) {
    Pending<platform::DatabaseResult> result;
    backend.GetValue(at, result.Resolver());
    return result;
}
Pending<platform::DatabaseResult> ReadValue(platform::Backend&,
                                            platform::DatabaseReference&&) = delete;

inline Pending<platform::DatabaseResult> WriteRawJson(platform::Backend& backend,
                                                      const platform::DatabaseReference& at,
                                                      std::string json) {
    Pending<platform::DatabaseResult> result;
    backend.SetRawJsonValue(at, std::move(json), result.Resolver());
    return result;
}
Pending<platform::DatabaseResult> WriteRawJson(platform::Backend&, platform::DatabaseReference&&,
                                               std::string) = delete;

inline Pending<platform::DependencyStatus> CheckDependencies(platform::Backend& backend) {
    Pending<platform::DependencyStatus> status;
    backend.CheckAndFixDependencies(status.Resolver());
    return status;
}

}  // namespace engine
