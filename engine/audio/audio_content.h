#pragma once
// How content names an audio clip: by its id in the audio table. Include where a type with an
// AudioClipRef field is registered.
#include "engine/audio/audio.h"
#include "engine/content/reflect.h"

namespace engine {

// A clip is authored by its id in the audio table.
template <>
struct ContentCodec<AudioClipRef> {
    static void Read(AudioClipRef& out, const ContentJson& j, LoadContext& ctx) {
        if (!j.is_string())
            return ctx.Error("expected an audio clip name, got " + detail::KindOf(j));
        const auto name = j.get<std::string>();
        if (ctx.Content() && !ctx.Content()->HasResource("clip", name))
            return ctx.Error(fmt::format("no audio clip named \"{}\"", name));
        out.name = name;
    }
};

}  // namespace engine
