// Arbitrary bytes as the partner service's answers: the first byte picks how the answer came
// (200, an HTTP error, no answer), the rest is the body. The decoders read by checked type and
// hold the service's rule: a login or reward body holding "error" is never a success, a
// successful login always carries its account, a balance that cannot be read is a failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/rewards/tvl_service.h"

namespace {

platform::HttpResponse AnswerOf(const uint8_t* data, size_t size) {
    platform::HttpResponse r;
    const uint8_t how = size > 0 ? data[0] % 3 : 0;
    r.body.assign(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                  size > 0 ? size - 1 : 0);
    if (how == 0) {
        r.outcome = platform::HttpResponse::Outcome::Success;
        r.status = 200;
    } else if (how == 1) {
        r.outcome = platform::HttpResponse::Outcome::HttpError;
        r.status = 500;
        r.error = "HTTP 500";
    } else {
        r.error = "dropped";
        r.requestSent = true;
    }
    return r;
}

void Require(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::HttpResponse answer = AnswerOf(data, size);
    const bool hasErrorText = answer.body.find("error") != std::string::npos;

    const auto login = game::TVLService::DecodeLogin(answer);
    Require(!(login.Ok() && (hasErrorText || !answer.Ok())));
    (void)login.serverError.error.code.size();

    const auto balance = game::TVLService::DecodeBalance(answer);
    Require(balance.Ok() || balance.balance.tvl == 0);
    Require(!(balance.Ok() && !answer.Ok()));

    const auto reward = game::TVLService::Classify(answer, true);
    Require(reward.Ok() == (answer.Ok() && !hasErrorText));
    Require(reward.body == answer.body);
    return 0;
}
