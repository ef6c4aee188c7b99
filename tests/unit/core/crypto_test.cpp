/*
 * Encrypts and decrypts texts through the static Crypto functions and checks the sizes, the logged
 * errors and the derivation of the key. Key and IV come from settings shared by the whole process,
 * so a test that calls Configure affects later ones unless the defaults are put back. Encrypt and
 * Decrypt report failure with a log line and an empty result, while EncryptStringToBytes throws.
 */
#include "game/foundations/crypto.h"

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

using game::Crypto;

// Captures the log for each test and restores the default settings afterwards. `log_` must stay
// declared before `scope_`, which is built from it.
class CryptoTest : public ::testing::Test {
protected:
    void TearDown() override { Crypto::Configure(game::CryptoSettings{}); }
    std::shared_ptr<engine::CaptureSink> log_ = std::make_shared<engine::CaptureSink>();
    engine::ScopedLogSink scope_{log_};
};

TEST_F(CryptoTest, RoundTripsTextsOfAnyLengthAndScript) {
    const std::string texts[] = {
        "a",
        R"({"coins":250,"premium":10})",
        "Größe, ☃ and 🎉 outside ASCII",
        std::string(1000, 'x'),
    };
    for (const std::string& text : texts) {
        const auto bytes = Crypto::Encrypt(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(Crypto::Decrypt(*bytes), text);
        // The JSON sample contains "coins", so this fails if plain text shows through in the
        // output.
        EXPECT_EQ(bytes->find("coins"), std::string::npos);
    }
    EXPECT_EQ(log_->Count(engine::LogLevel::Error), 0u);
}

TEST_F(CryptoTest, PadsToWholeBlocksWithAFullBlockForAnExactFit) {
    // Padding adds 1 to 16 bytes and never zero: 15 bytes gain 1 and make 16, while 16 bytes gain
    // a whole block and make 32.
    const std::pair<size_t, size_t> cases[] = {{1, 16},  {15, 16}, {16, 32},
                                               {17, 32}, {31, 32}, {32, 48}};
    for (auto [plain, cipher] : cases) {
        EXPECT_EQ(Crypto::Encrypt(std::string(plain, 'p'))->size(), cipher) << plain << " bytes";
    }
    // Characters outside ASCII count by their UTF-8 bytes: 5 two-byte letters and 5 ASCII are 15.
    EXPECT_EQ(Crypto::Encrypt("ééééé12345")->size(), 16u);
}

TEST_F(CryptoTest, TheSameTextAlwaysGivesTheSameBytes) {
    // Key and IV are both fixed, so equal texts give equal bytes. A random IV per call would break
    // this.
    EXPECT_EQ(*Crypto::Encrypt("fixed iv"), *Crypto::Encrypt("fixed iv"));
    EXPECT_NE(*Crypto::Encrypt("fixed iv"), *Crypto::Encrypt("fixed iw"));
}

TEST_F(CryptoTest, EncryptingNothingLogsTheArgumentErrorAndGivesNothing) {
    // Encrypt catches the exception, logs it and returns an empty optional. The throwing function
    // underneath is called directly at the end.
    EXPECT_FALSE(Crypto::Encrypt(""));
    EXPECT_TRUE(log_->Contains(engine::LogLevel::Error,
                               "Exception caught Value cannot be null. (Parameter 'plainText')"));
    EXPECT_THROW(Crypto::EncryptStringToBytes(""), std::invalid_argument);
}

TEST_F(CryptoTest, BytesThatAreNotACipherTextGiveTheEmptyText) {
    const std::string good = *Crypto::Encrypt("a record that fills more than one block");
    std::string flipped = good;
    // The 39-byte text encrypts to 48 bytes, and changing one byte scrambles the decrypted block
    // that holds the padding. A new text or new default settings could land on valid padding by
    // chance and fail the last case.
    flipped.back() ^= 0x5A;  // the last block carries the padding
    const std::pair<std::string, std::string> cases[] = {
        {"", "Exception caught Value cannot be null. (Parameter 'cipherText')"},
        {std::string(17, 'x'), "Exception caught The input data is not a complete block."},
        {good.substr(0, good.size() - 1),
         "Exception caught The input data is not a complete block."},
        {flipped, "Exception caught Padding is invalid and cannot be removed."},
    };
    for (const auto& [bytes, line] : cases) {
        // Two cases expect the same line, so without clearing, the second could pass on the first
        // one's message.
        log_->Clear();
        EXPECT_EQ(Crypto::Decrypt(bytes), "") << line;
        EXPECT_TRUE(log_->Contains(engine::LogLevel::Error, line)) << line;
    }
}

TEST_F(CryptoTest, AnotherKeyCannotReadTheFile) {
    const std::string bytes = *Crypto::Encrypt(R"({"coins":250})");
    game::CryptoSettings other;
    // The replacement has 22 characters, the same length as the built-in password1.
    other.password1 = "AnotherPasswordOf22Chr";
    Crypto::Configure(other);
    // What a wrong key yields is left open: the empty text or garbage, but not the original.
    EXPECT_NE(Crypto::Decrypt(bytes), R"({"coins":250})");
    log_->Clear();
    Crypto::Configure(game::CryptoSettings{});
    EXPECT_EQ(Crypto::Decrypt(bytes), R"({"coins":250})");
}

TEST_F(CryptoTest, DerivesAKeyAndAnIvOfTheCipherSizesThatDependOnlyOnTheSettings) {
    const std::string key = Crypto::GetKey();
    const std::string iv = Crypto::GetIV();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(iv.size(), 16u);
    Crypto::Configure(Crypto::Settings());  // drops the cached key: derived again, the same
    EXPECT_EQ(Crypto::GetKey(), key);
    EXPECT_EQ(Crypto::GetIV(), iv);
    // The IV must not simply repeat the first half of the key.
    EXPECT_NE(key.substr(0, 16), iv);
}

TEST_F(CryptoTest, TransformStringShiftsEachCharacterByItsIndex) {
    // Index 0 adds nothing, 1 turns b into c, and 2 turns c into e.
    EXPECT_EQ(Crypto::TransformString("abc"), U"ace");
    EXPECT_EQ(Crypto::TransformString(""), U"");
    // Codes may pass 127: the key derivation encodes them as UTF-8 or '?' (salt).
    EXPECT_EQ(Crypto::TransformString(std::string(3, '~')),
              (std::u32string{U'~', U'\x7F', U'\x80'}));
}

TEST_F(CryptoTest, DecodingSkipsAByteOrderMarkAndReplacesBytesThatAreNotUtf8) {
    EXPECT_EQ(Crypto::Decrypt(*Crypto::Encrypt("\xEF\xBB\xBF{}")), "{}");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape. The stray byte comes back as EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(Crypto::Decrypt(*Crypto::Encrypt("a\xFF"
                                               "b")),
              "a\xEF\xBF\xBD"
              "b");
}

TEST_F(CryptoTest, SettingsComeFromConfigurationWithTheBuiltInValuesAsDefaults) {
    const game::CryptoSettings builtIn;
    EXPECT_EQ(builtIn.password1.size(), 22u);
    EXPECT_EQ(builtIn.salt1.size(), 23u);
    EXPECT_EQ(builtIn.password2.size(), 23u);
    EXPECT_EQ(builtIn.salt2.size(), 23u);

    std::string error;
    // A setting that is absent from the JSON keeps its built-in value.
    auto partial = game::CryptoSettings::FromJson({{"salt2", "ABCDEFGHIJKLMNOPQRSTUVW"}}, &error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(partial->salt2, "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(partial->password1, builtIn.password1);

    // One kind of fault per row: wrong length, a number in place of a string, a control character,
    // and an array in place of an object. The text with the tab has the right 23 characters, so
    // only the tab can be refused.
    const platform::Json bad[] = {
        {{"password1", "too short"}},
        {{"salt1", 23}},
        {{"password2", "tab\tinside is not print"}},
        platform::Json::array(),
    };
    for (const auto& j : bad) {
        EXPECT_FALSE(game::CryptoSettings::FromJson(j, &error)) << j.dump();
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
