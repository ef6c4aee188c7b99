// Arbitrary bytes as the native-ad network's answer: it decodes by checked type or not at
// all, and a click link from it reaches the desktop's opener only in the allowed forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/ads/native_ad_sdk.h"
#include "platform/android.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (const auto ad = game::DecodeNativeAd(body)) {
        const bool openable = platform::IsOpenableUrl(ad->clickUrl);
        if (openable && !ad->clickUrl.starts_with("https://") &&
            !ad->clickUrl.starts_with("market://details?id="))
            __builtin_trap();
    }
    return 0;
}
