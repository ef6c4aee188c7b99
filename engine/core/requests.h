#pragma once
// HTTP requests a routine can await, so that a request routine reads top to bottom:
//
//   platform::HttpRequest request;
//   request.url = timeServer;
//   platform::HttpResponse answer = co_await engine::Fetch(http, request);
//
// The request is taken from a variable: a temporary one would be destroyed twice by GCC 12
// (see "Awaited temporaries" in routine.h), so it is refused. The answer is kept by the
// callback, so stopping the routine before it comes is safe. The hosted backend's requests
// are the cloud subsystem's (game/cloud/backend_requests.h).
#include "engine/core/routine.h"
#include "platform/http.h"

namespace engine {

inline Pending<platform::HttpResponse> Fetch(platform::HttpClient& http,
                                             const platform::HttpRequest& request) {
    Pending<platform::HttpResponse> answer;
    http.Send(request, answer.Resolver());
    return answer;
}
Pending<platform::HttpResponse> Fetch(platform::HttpClient&, platform::HttpRequest&&) = delete;

}  // namespace engine
