#pragma once
// A SecureInt in content is authored as its clear value. Include this where a SecureInt field
// is registered.
#include "engine/content/reflect.h"
#include "game/foundations/secure_int.h"

namespace engine {

template <>
struct ContentCodec<game::SecureInt> {
    static void Read(game::SecureInt& out, const ContentJson& j, LoadContext& ctx) {
        int value = 0;
        const size_t before = ctx.ErrorCount();
        ReadValue(value, j, ctx);
        if (ctx.ErrorCount() > before) return;
        out.valOut = value;
        out.OnAfterDeserialize();
    }
};

}  // namespace engine
