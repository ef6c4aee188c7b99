/*
 * Plays the phone side of account linking: it keeps a device id in a JSON file on shared storage
 * and registers or removes that id at the partner service. Link and Unlink read the id with
 * DeviceId, make one blocking admin request through Call, and change the file only after the
 * service has agreed. The file is the only place the id is kept between calls.
 */
#include "devservices/companion_app.h"

#include <chrono>
#include <thread>

#include "devservices/partner_credentials.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"

namespace devservices {
namespace {

// Turns the callback client into a blocking call. The path is appended to partnerUrl as it is, so
// it must begin with a slash.
platform::HttpResponse Call(const CompanionOptions& o, platform::HttpMethod method,
                            const std::string& path, const std::string& body) {
    platform::CompletionQueue queue;
    // The queue is declared before the client and so outlives it, since the client posts its
    // callbacks there.
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    platform::HttpRequest request;
    request.method = method;
    request.url = o.partnerUrl + path;
    request.headers = o.headers;
    request.headers.emplace_back("X-Admin-Token", o.adminToken);
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body;
    request.connectTimeoutSeconds = 2;
    request.timeoutSeconds = 5;
    platform::HttpResponse result;
    bool done = false;
    client.Send(request, [&](const platform::HttpResponse& r) {
        result = r;
        done = true;
    });
    // The callback runs inside Drain on this thread, so done needs no lock. It writes to locals,
    // so the loop must not end before it has run; the timeouts above bound the wait.
    while (!done) {
        if (queue.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

}  // namespace

std::filesystem::path CompanionApp::DeviceFile() const {
    return options_.storageRoot / "Tavlo" / "notes.txt";
}

// Returns what lies between the first two underscores: "tavlo_DEV7Q_12345678" has them at 5 and
// 11, which gives "DEV7Q". An unreadable file, bad JSON or a missing underscore gives "".
std::string CompanionApp::DeviceId() const {
    const auto text = platform::ReadFile(DeviceFile());
    const auto j = text ? platform::Json::parse(*text, nullptr, false) : platform::Json();
    if (!j.is_object() || !j.contains("generated") || !j["generated"].is_string()) return {};
    const std::string generated = j["generated"].get<std::string>();
    const size_t a = generated.find('_');
    // Passes npos on, because npos + 1 wraps to 0 and would search from the start again.
    const size_t b = a == std::string::npos ? a : generated.find('_', a + 1);
    return b == std::string::npos ? std::string() : generated.substr(a + 1, b - a - 1);
}

// The id must not contain an underscore, or DeviceId would read back only its first part. The
// digits after it change with each write and are ignored on reading.
bool CompanionApp::WriteDeviceFile(const std::string& deviceId, std::string* error) const {
    const platform::Json j = {
        {"generated", "tavlo_" + deviceId + "_" + SecureRandomText(8, "0123456789")},
        {"app", "Tavlo"}};
    return platform::EnsureFolder(DeviceFile().parent_path(), error) &&
           platform::AtomicWriteFile(DeviceFile(), j.dump(), error);
}

std::string CompanionApp::Link(const std::string& accountId, std::string* error) {
    std::string deviceId = DeviceId();
    // Letters and digits only, so the new id survives the split at underscores.
    if (deviceId.empty())
        deviceId = "DEV" + SecureRandomText(13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    platform::Json body = {{"device_id", deviceId}};
    if (!accountId.empty()) body["account_id"] = accountId;
    const auto r = Call(options_, platform::HttpMethod::Post, "/admin/devices", body.dump());
    const auto answer = platform::Json::parse(r.body, nullptr, false);
    // A successful status is not enough: without a string account_id there is nothing to return,
    // and the device file stays as it was.
    if (!r.Ok() || !answer.is_object() || !answer.contains("account_id") ||
        !answer["account_id"].is_string()) {
        if (error)
            *error = "the partner service did not link the device: " +
                     (r.error.empty() ? r.body : r.error);
        return {};
    }
    if (!WriteDeviceFile(deviceId, error)) return {};
    return answer["account_id"].get<std::string>();
}

bool CompanionApp::Unlink(std::string* error) {
    const std::string deviceId = DeviceId();
    if (!deviceId.empty()) {
        const auto r =
            Call(options_, platform::HttpMethod::Delete, "/admin/devices/" + deviceId, {});
        // A 404 means the service does not have the device, so unlinking goes on. Other failures
        // keep the file, and with it the id needed for another try.
        if (!r.Ok() && r.status != 404) {
            if (error) *error = "the partner service did not unlink the device: " + r.error;
            return false;
        }
    }
    // The error code overload does not throw, and a file that is already absent is no error.
    std::error_code ec;
    std::filesystem::remove(DeviceFile(), ec);
    return true;
}

// The value is unquoted and the object never closed, so parsing fails and DeviceId returns "". A
// later Link then makes up a new id.
bool CompanionApp::WriteMalformed(std::string* error) {
    return platform::EnsureFolder(DeviceFile().parent_path(), error) &&
           platform::AtomicWriteFile(DeviceFile(), "{\"generated\": tavlo_", error);
}

}  // namespace devservices
