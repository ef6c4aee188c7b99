#pragma once
// The Tavlo service's wire records, written and read as JSON by field name. Writers emit the
// fields in the order listed; readers ignore keys they do not know and leave absent fields at
// their defaults.
#include <cstdint>
#include <string>

namespace game {

/// How a login or reward request ended.
enum class TVLServerResponse : int32_t { Success = 0, Failed = 1 };

/// The login request.
struct TVLAppLogin {
    std::string device_id;
    std::string app_id;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("device_id", r.device_id);
        v("app_id", r.app_id);
    }
};

/// The login response: the Tavlo account id, also the key of the cloud save.
struct TVLAccountData {
    std::string id;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
    }
    bool operator==(const TVLAccountData&) const = default;
};

/// The balance response: the TVL the service still holds for this game.
struct TVLBalance {
    double tvl = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("tvl", r.tvl);
    }
};

/// The reward request.
struct TVLReward {
    std::string user_id;
    float reward = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("user_id", r.user_id);
        v("reward", r.reward);
    }
};

/// The reward response; the game passes the whole body on and does not parse it.
struct TVLRewardResponse {
    std::string status;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("status", r.status);
    }
};

/// The track request.
struct TVLAnalyticsData {
    std::string app_id;
    std::string user_id;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("app_id", r.app_id);
        v("user_id", r.user_id);
    }
};

struct ErrorCode {
    std::string code;
    std::string message;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("code", r.code);
        v("message", r.message);
    }
};

/// A service error body.
struct ServerError {
    ErrorCode error;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("error", r.error);
    }
};

/// The service's e-mail sign-in; this game never sends it.
struct TVLLoginData {
    std::string email;
    std::string password;
    std::string type = "tavlo";

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("email", r.email);
        v("password", r.password);
        v("type", r.type);
    }
};

/// The service's Google sign-in; this game never sends it.
struct GoogleLoginData {
    std::string email;
    std::string google_id;
    std::string type = "google";

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("email", r.email);
        v("google_id", r.google_id);
        v("type", r.type);
    }
};

/// A TVL value of the server tables ("tvlValues"), not a service record.
struct TVLValue {
    std::string id;
    int32_t val = 0;

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v("id", r.id);
        v("val", r.val);
    }
};

}  // namespace game
