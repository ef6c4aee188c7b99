/*
 * Encrypts and decrypts whole buffers with AES-256-CBC and derives bytes from a password, all
 * through OpenSSL. Both cipher functions go through Run, which does set-up, update and final step
 * in one call, so no cipher state outlives it. Their failures come back as text in CipherResult.
 */
#include "platform/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

namespace platform {
namespace {

constexpr size_t kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Takes the oldest queued error and drops the rest: the queue is per thread, and a leftover would
// be reported by a later, unrelated call.
std::string OpenSslError(std::string_view fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return std::string(fallback);
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

CipherResult Run(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
    // OpenSSL gets bare pointers and reads 32 and 16 bytes from them, so a shorter key or IV must
    // be stopped here.
    if (key.size() != 32 || iv.size() != kBlock) return {std::nullopt, "wrong key or IV size"};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return {std::nullopt, OpenSslError("no cipher context")};
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, Bytes(key), Bytes(iv),
                          encrypt ? 1 : 0) != 1)
        return {std::nullopt, OpenSslError("cipher set-up failed")};
    // Room for one extra block, because padding adds 1 to 16 bytes: 20 bytes encrypt to 32, and so
    // do 16.
    std::string out(input.size() + kBlock, '\0');
    int written = 0;
    int last = 0;
    auto* dest = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dest, &written, Bytes(input), static_cast<int>(input.size())) !=
        1)
        return {std::nullopt, OpenSslError("cipher failed")};
    if (EVP_CipherFinal_ex(ctx.get(), dest + written, &last) != 1) {
        if (encrypt) return {std::nullopt, OpenSslError("cipher failed")};
        ERR_clear_error();  // a wrong key or damaged bytes: the padding check is what fails
        return {std::nullopt, "Padding is invalid and cannot be removed."};
    }
    // Cuts the spare room. Decrypting 32 bytes that hold 20 gives 16 from the update, which holds
    // the last block back, and 4 from the final step.
    out.resize(static_cast<size_t>(written + last));
    return {std::move(out), {}};
}

}  // namespace

std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, int iterations,
                           size_t length) {
    std::string out(length, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt),
                      static_cast<int>(salt.size()), iterations, EVP_sha1(),
                      static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

CipherResult Aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    return Run(true, key, iv, plain);
}

CipherResult Aes256CbcDecrypt(std::string_view key, std::string_view iv, std::string_view cipher) {
    // Padding adds at least one byte, so even an empty text encrypts to 16 bytes and an empty
    // input cannot be valid.
    if (cipher.empty() || cipher.size() % kBlock != 0)
        return {std::nullopt, "The input data is not a complete block."};
    return Run(false, key, iv, cipher);
}

}  // namespace platform
