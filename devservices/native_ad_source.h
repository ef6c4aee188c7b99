#pragma once
// The native-ad network's stand-in: a loopback HTTP server that hands out image ads (a
// title, a text, an icon, a promotional picture and a store link) and serves the pictures,
// which it draws itself, each on its first request.
//
//   GET /native/ad?placement=NAME   -> { "id", "title", "body", "iconUrl", "imageUrl",
//                                        "clickUrl" }  (the ads in turn)
//   GET /native/images/<id>/icon.png   a 160 x 160 icon with transparent corners
//   GET /native/images/<id>/promo.png  a 640 x 336 opaque picture
//
// Limits, the access token and the fault switches are those of every stand-in
// (devservices/service_server.h): a fault with a status of 200 and a body of junk serves a
// picture that does not decode.
#include <memory>
#include <string>

#include "devservices/service_server.h"

namespace devservices {

struct NativeAdSourceOptions {
    std::string host = "127.0.0.1";
    int port = 0;             ///< 0: any free port
    std::string accessToken;  ///< when set, every request must carry it (the embedded stand-in)
    std::string adminToken;   ///< for the admin routes; a random one when empty
    int workers = kSharedWorkers;  ///< answering threads (devservices/service_server.h)
};

class NativeAdSource {
public:
    static std::unique_ptr<NativeAdSource> Start(const NativeAdSourceOptions& options,
                                                 std::string* error);
    ~NativeAdSource();  ///< Stops serving.
    NativeAdSource(const NativeAdSource&) = delete;
    NativeAdSource& operator=(const NativeAdSource&) = delete;

    std::string BaseUrl() const;  ///< "http://127.0.0.1:<port>"
    const std::string& AdminToken() const;

private:
    struct Impl;
    explicit NativeAdSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace devservices
