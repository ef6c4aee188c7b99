/*
 * Encrypts and decrypts save text with a process-wide key and IV, derived from the configured
 * strings on first use and kept until Configure replaces those strings. Encrypt and Decrypt wrap
 * the throwing variants and turn an exception into a log line and an empty result. Decrypted bytes
 * pass through a UTF-8 decoder, so the returned text is well formed even when the stored bytes are
 * not.
 */
#include "game/foundations/crypto.h"

#include <mutex>
#include <stdexcept>

#include "engine/log.h"
#include "platform/crypto.h"

namespace game {
namespace {

constexpr int kIterations = 1000;
constexpr size_t kKeySize = 32;
constexpr size_t kIvSize = 16;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct KeyMaterial {
    std::string key;
    std::string iv;
};

// The mutex guards both other members. `derived` is empty before the first use and again after
// each Configure.
struct CipherState {
    std::mutex mutex;
    CryptoSettings settings;
    std::optional<KeyMaterial> derived;
};

CipherState& State() {
    static CipherState state;
    return state;
}

// Writes one code point as one to four bytes: U+00E9, for example, becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

// One byte per character; what ASCII cannot hold becomes '?'.
std::string Ascii(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += c > 127 ? '?' : static_cast<char>(c);
    return out;
}

// The password is encoded as UTF-8 but the salt as ASCII, so a shifted code above 127 ends
// differently: 'z' at index 10 becomes 132, which is C2 84 in a password and '?' in a salt.
// Changing either encoding changes the derived bytes and makes existing files unreadable.
std::string Derive(std::string_view password, std::string_view salt, size_t size) {
    const std::u32string p = Crypto::TransformString(password);
    const std::u32string s = Crypto::TransformString(salt);
    return platform::Pbkdf2HmacSha1(Utf8(p), Ascii(s), kIterations, size);
}

// The caller must hold the state's mutex, and may use the returned reference only while holding
// it.
const KeyMaterial& Material(CipherState& state) {
    if (!state.derived) {
        state.derived =
            KeyMaterial{Derive(state.settings.password1, state.settings.salt1, kKeySize),
                        Derive(state.settings.password2, state.settings.salt2, kIvSize)};
    }
    return *state.derived;
}

// Returns a copy, so the cipher can run without the lock and a Configure on another thread cannot
// change the key halfway.
KeyMaterial CurrentMaterial() {
    CipherState& state = State();
    std::lock_guard lock(state.mutex);
    return Material(state);
}

// Length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) return 1;
    size_t n = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0)
        n = 2, min = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        n = 3, min = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        n = 4, min = 0x10000;
    else
        return 0;
    if (i + n > s.size()) return 0;
    // Keeps the payload bits of the lead byte: five for a two-byte sequence, four for three bytes,
    // three for four.
    char32_t c = lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and codes beyond Unicode. C0 80, for instance, decodes to
    // 0, below the two-byte minimum of 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// Decodes as UTF-8 does for text: a byte that starts no valid sequence reads as U+FFFD.
std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) {
            AppendUtf8(out, U'\uFFFD');
            // Skips just the one bad byte, so a valid character right after it survives: C3 41
            // gives U+FFFD and then 'A'.
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

bool PrintableAscii(const std::string& s) {
    for (char c : s) {
        // Bytes above 0x7F fail on either kind of char: as negative values when it is signed, as
        // values above 0x7E when it is not.
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

std::optional<CryptoSettings> CryptoSettings::FromJson(const platform::Json& j,
                                                       std::string* error) {
    auto fail = [&](std::string why) -> std::optional<CryptoSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("the save cipher settings are not a JSON object");
    CryptoSettings settings;
    // Each key with the member it fills and the exact length its value must have.
    const std::pair<const char*, std::pair<std::string*, size_t>> fields[] = {
        {"password1", {&settings.password1, 22}},
        {"salt1", {&settings.salt1, 23}},
        {"password2", {&settings.password2, 23}},
        {"salt2", {&settings.salt2, 23}},
    };
    for (const auto& [key, target] : fields) {
        if (!j.contains(key)) continue;
        const auto& value = j[key];
        // One bad value rejects the whole object. The values read so far sit in a local, so no
        // half-filled settings get out.
        if (!value.is_string() || value.get<std::string>().size() != target.second ||
            !PrintableAscii(value.get<std::string>()))
            return fail(std::string("\"") + key + "\" must be printable ASCII text of " +
                        std::to_string(target.second) + " characters");
        *target.first = value.get<std::string>();
    }
    return settings;
}

std::u32string Crypto::TransformString(std::string_view str) {
    std::u32string out;
    out.reserve(str.size());
    for (size_t i = 0; i < str.size(); ++i) {
        // The cast to unsigned char keeps bytes from 0x80 up positive before the index is added.
        // "abc" gives the codes 97, 99 and 101.
        out += static_cast<char32_t>(static_cast<unsigned char>(str[i]) + i);
    }
    return out;
}

std::string Crypto::GetKey() {
    return CurrentMaterial().key;
}
std::string Crypto::GetIV() {
    return CurrentMaterial().iv;
}

std::string Crypto::EncryptStringToBytes(std::string_view plainText) {
    const KeyMaterial m = CurrentMaterial();
    if (plainText.empty())
        throw std::invalid_argument("Value cannot be null. (Parameter 'plainText')");
    auto result = platform::Aes256CbcEncrypt(m.key, m.iv, plainText);
    if (!result.bytes) throw std::runtime_error(result.error);
    return std::move(*result.bytes);
}

std::string Crypto::DecryptStringFromBytes(std::string_view cipherText) {
    const KeyMaterial m = CurrentMaterial();
    if (cipherText.empty())
        throw std::invalid_argument("Value cannot be null. (Parameter 'cipherText')");
    auto result = platform::Aes256CbcDecrypt(m.key, m.iv, cipherText);
    if (!result.bytes) throw std::runtime_error(result.error);
    std::string_view plain = *result.bytes;
    // A leading byte order mark is dropped, as it would otherwise become the first character of
    // the text.
    if (plain.starts_with(kUtf8Bom)) plain.remove_prefix(kUtf8Bom.size());
    return DecodeUtf8(plain);
}

std::optional<std::string> Crypto::Encrypt(std::string_view plainText) {
    try {
        return EncryptStringToBytes(plainText);
    } catch (const std::exception& e) {
        engine::Log::Error("Exception caught {0}", e.what());
        return std::nullopt;
    }
}

std::string Crypto::Decrypt(std::string_view cipherText) {
    try {
        return DecryptStringFromBytes(cipherText);
    } catch (const std::exception& e) {
        engine::Log::Error("Exception caught {0}", e.what());
        return {};
    }
}

void Crypto::Configure(const CryptoSettings& settings) {
    CipherState& state = State();
    std::lock_guard lock(state.mutex);
    state.settings = settings;
    // Without this reset the old key and IV would stay in use beside the new strings. Text
    // encrypted under the earlier strings needs them configured again to be read.
    state.derived.reset();
}

CryptoSettings Crypto::Settings() {
    CipherState& state = State();
    std::lock_guard lock(state.mutex);
    return state.settings;
}

}  // namespace game
