/*
 * Hands out three built-in ads in turn over HTTP and paints their pictures in memory. Start fills
 * a map with one lazy Picture per image, registers the routes and only then starts the server. The
 * ad route answers with URLs whose tail is a key of that map, and the image route looks the key up
 * again. Workers share the map without a lock because its keys don't change once serving starts;
 * the turn counter is atomic and each Picture guards its own drawing.
 */
#include "devservices/native_ad_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "devservices/png_writer.h"
#include "devservices/service_server.h"

namespace devservices {
namespace {

// Channels run from 0 to 1 and become bytes only in Canvas::Set.
struct Rgb {
    float r, g, b;
};

// Linear blend: t = 0 gives a, t = 1 gives b, so 0.37 and 0.74 at 0.5 give 0.555. t isn't clamped
// here.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The id becomes part of the picture URLs and must match the image route's [a-z]+, so digits or
// dashes in a new id would make its pictures unreachable. top and bottom are the ends of the
// vertical gradient.
struct Ad {
    std::string id, title, body, clickUrl;
    Rgb top, bottom, accent;
};

const std::vector<Ad>& Catalogue() {
    // Built once, on first use, and constant after that; the drawing lambdas in Start keep
    // references to its elements.
    static const std::vector<Ad> ads = {
        {"cloudhopper",
         "Cloud Hopper",
         "Jump from cloud to cloud and catch falling stars.",
         "market://details?id=com.example.cloudhopper",
         {0.37f, 0.77f, 0.94f},
         {0.74f, 0.91f, 1.0f},
         {1.0f, 0.82f, 0.25f}},
        {"puzzleharbor",
         "Puzzle Harbor",
         "Match three shells to sail to new islands.",
         "market://details?id=com.example.puzzleharbor",
         {0.11f, 0.55f, 0.6f},
         {0.6f, 0.87f, 0.82f},
         {1.0f, 0.62f, 0.11f}},
        {"pocketgarden",
         "Pocket Garden",
         "Grow a tiny garden on your phone, one seed a day.",
         "market://details?id=com.example.pocketgarden",
         {0.24f, 0.75f, 0.35f},
         {0.8f, 0.95f, 0.7f},
         {0.95f, 0.45f, 0.65f}},
    };
    return ads;
}

// An RGBA picture, four bytes a pixel, row by row from the top, fully transparent at first.
// Colours are stored unmultiplied by alpha.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, Rgb c, float alpha = 1) {
        // The coordinates aren't checked, so callers must stay inside the canvas; Disc clips its
        // box for this.
        uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        const float a = std::clamp(alpha, 0.0f, 1.0f);
        // The weight the old pixel keeps. Alpha 0.5 over an opaque pixel gives under = 0.5 and out
        // = 1, a plain average. Over a clear pixel under is 0 and out is 0.5, so the colour stays
        // pure and only the alpha is halved.
        const float under = p[3] / 255.0f * (1 - a);
        const float out = a + under;
        auto blend = [&](uint8_t old, float v) {
            // Dividing by out undoes the alpha weighting; a pixel that stays fully clear has out =
            // 0 and must skip the division.
            return out > 0 ? byte((v * a + old / 255.0f * under) / out) : uint8_t{0};
        };
        p[0] = blend(p[0], c.r);
        p[1] = blend(p[1], c.g);
        p[2] = blend(p[2], c.b);
        p[3] = byte(out);
    }
    // A filled disc with a soft one-pixel edge.
    void Disc(float cx, float cy, float radius, Rgb c) {
        for (int y = std::max(0, int(cy - radius - 1)); y < std::min(h_, int(cy + radius + 2)); ++y)
            for (int x = std::max(0, int(cx - radius - 1)); x < std::min(w_, int(cx + radius + 2));
                 ++x) {
                // Measured from the pixel's centre. With radius 32, a distance of 31.5 is fully
                // covered, 32 half covered and 32.5 not at all.
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d < radius + 0.5f) Set(x, y, c, std::min(1.0f, radius + 0.5f - d));
            }
    }
    std::string Png() const { return EncodePng(w_, h_, px_); }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

// A rounded tile in the ad's colours with a highlighted emblem; the corners stay clear.
std::string DrawIcon(const Ad& ad) {
    Canvas c(160, 160);
    const float r = 36, lo = 6, hi = 154;
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Distance to a rounded square: qx and qy are 0 between 42 and 118 (lo + r and hi - r)
            // and grow outside that. At (6.5, 80.5) qx is 35.5, so d = -0.5, just inside; at (0.5,
            // 0.5) d is about 22.7 and the pixel stays clear.
            const float qx = std::max({lo + r - px, 0.0f, px - (hi - r)});
            const float qy = std::max({lo + r - py, 0.0f, py - (hi - r)});
            const float d = std::hypot(qx, qy) - r;
            if (d > 0.5f) continue;
            const float edge = std::min(1.0f, 0.5f - d);
            // The outermost 6 pixels of the tile form the dark outline.
            const bool outline = d > -6;
            c.Set(x, y, outline ? Rgb{0.11f, 0.21f, 0.34f} : Mix(ad.top, ad.bottom, py / c.H()),
                  edge);
        }
    // Painted back to front: the dark disc shows as a 6-pixel ring around the accent, and the
    // highlight goes on last.
    c.Disc(80, 84, 38, {0.11f, 0.21f, 0.34f});
    c.Disc(80, 84, 32, ad.accent);
    c.Disc(68, 72, 10, Mix(ad.accent, {1, 1, 1}, 0.7f));
    return c.Png();
}

// A landscape: sky, a sun in the accent colour and two rows of rolling hills.
std::string DrawPromo(const Ad& ad) {
    Canvas c(640, 336);
    // Covers every pixel at full alpha, which makes the picture opaque.
    for (int y = 0; y < c.H(); ++y)
        for (int x = 0; x < c.W(); ++x) c.Set(x, y, Mix(ad.top, ad.bottom, float(y) / c.H()));
    c.Disc(470, 110, 62, Mix(ad.accent, {1, 1, 1}, 0.35f));
    c.Disc(470, 110, 52, ad.accent);
    const Rgb farHill = Mix(ad.top, {0.1f, 0.3f, 0.2f}, 0.55f);
    const Rgb nearHill = Mix(ad.bottom, {0.05f, 0.25f, 0.1f}, 0.6f);
    for (int x = 0; x < c.W(); ++x) {
        // The far crest stays between 204 and 256 and the near one between 255 and 295, both below
        // the sun's halo, which ends at 172.
        const float farTop = 230 + 26 * std::sin(x / 70.0f);
        const float nearTop = 275 + 20 * std::sin(x / 45.0f + 1.3f);
        for (int y = 0; y < c.H(); ++y) {
            // The near hill is tested first so that it hides the far one.
            if (y >= nearTop)
                c.Set(x, y, nearHill);
            else if (y >= farTop)
                c.Set(x, y, farHill);
        }
    }
    return c.Png();
}

// A catalogue picture, drawn and encoded by the first request for it (on a worker, so a
// start that serves none costs nothing) and kept for the ones after it.
class Picture {
public:
    explicit Picture(std::function<std::string()> draw) : draw_(std::move(draw)) {}
    const std::string& Png() {
        // Requests arriving during the first drawing wait for it. If drawing throws, the flag
        // stays unset and the next request tries again.
        std::call_once(drawn_, [this] { png_ = draw_(); });
        return png_;
    }

private:
    std::function<std::string()> draw_;
    std::once_flag drawn_;
    std::string png_;
};

}  // namespace

struct NativeAdSource::Impl {
    explicit Impl(const NativeAdSourceOptions& o) : server(ServerOptions(o)) {}
    static ServiceServerOptions ServerOptions(const NativeAdSourceOptions& o) {
        ServiceServerOptions s;
        s.host = o.host;
        s.port = o.port;
        s.accessToken = o.accessToken;
        s.adminToken = o.adminToken;
        s.workers = o.workers;
        return s;
    }

    ServiceServer server;
    std::map<std::string, Picture> images;  ///< "<id>/icon.png" -> its picture; keys fixed at start
    std::atomic<size_t> next{0};
};

std::unique_ptr<NativeAdSource> NativeAdSource::Start(const NativeAdSourceOptions& options,
                                                      std::string* error) {
    auto impl = std::make_unique<Impl>(options);
    for (const Ad& ad : Catalogue()) {
        // Built in place, since a once_flag can be neither copied nor moved.
        impl->images.try_emplace(ad.id + "/icon.png", [&ad] { return DrawIcon(ad); });
        impl->images.try_emplace(ad.id + "/promo.png", [&ad] { return DrawPromo(ad); });
    }
    // Moving the unique_ptr later doesn't move the Impl, so the handlers can keep this plain
    // pointer.
    Impl* self = impl.get();
    self->server.Get("/native/ad", [self](const httplib::Request&, httplib::Response& res) {
        const auto& ads = Catalogue();
        const Ad& ad = ads[self->next++ % ads.size()];
        // Asked for at each request, because with port 0 the address isn't known when the routes
        // are registered.
        const std::string images = self->server.BaseUrl() + "/native/images/" + ad.id;
        Reply(res, 200,
              {{"id", ad.id},
               {"title", ad.title},
               {"body", ad.body},
               {"iconUrl", images + "/icon.png"},
               {"imageUrl", images + "/promo.png"},
               {"clickUrl", ad.clickUrl}});
    });
    self->server.Get(R"(/native/images/([a-z]+/(icon|promo)\.png))",
                     [self](const httplib::Request& req, httplib::Response& res) {
                         // Group 1 is the whole key, such as "cloudhopper/icon.png"; a well-formed
                         // name that isn't in the catalogue gets the 404.
                         const auto it = self->images.find(req.matches[1]);
                         if (it == self->images.end())
                             return ReplyError(res, 404, "no such picture");
                         res.set_content(it->second.Png(), "image/png");
                     });
    if (!self->server.Start(error)) return nullptr;
    return std::unique_ptr<NativeAdSource>(new NativeAdSource(std::move(impl)));
}

NativeAdSource::NativeAdSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

NativeAdSource::~NativeAdSource() {
    // The handlers point into Impl, so serving ends before its members are destroyed.
    impl_->server.Stop();
}

std::string NativeAdSource::BaseUrl() const {
    return impl_->server.BaseUrl();
}

const std::string& NativeAdSource::AdminToken() const {
    return impl_->server.AdminToken();
}

}  // namespace devservices
