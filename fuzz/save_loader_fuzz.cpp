// Feeds arbitrary bytes to the save loader, for every kind of value the game saves. The first
// byte picks the kind and whether the rest is taken as a file's bytes (cipher text) or as the
// plain text inside one (encrypted first, so that the readers behind the cipher see arbitrary
// text too). A record that loads must write and read back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/economy/item_data.h"
#include "game/economy/item_save_data.h"
#include "game/foundations/player_save.h"
#include "game/foundations/save_codec.h"
#include "game/rewards/tvl_manager.h"

namespace {

template <class T>
void LoadRecord(std::string_view bytes) {
    const auto record = game::DecodeSave<T>(bytes, "fuzz");
    if (!record) return;
    T again{};
    if (!game::json_record::ParseRecord(game::json_record::ToText(*record), again, nullptr))
        std::abort();
    if (game::json_record::ToText(again) != game::json_record::ToText(*record)) std::abort();
}

template <class T>
void LoadPlain(std::string_view bytes) {
    const T value = game::DecodeSave<T>(bytes, "fuzz");
    (void)game::save_text::ToText(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes =
        (selector & 0x80) ? game::Crypto::Encrypt(rest).value_or("") : std::string(rest);
    switch (selector & 0x0F) {
        case 0:
            LoadRecord<game::PlayerSave>(bytes);
            break;
        case 1:
            LoadRecord<game::SaveInventory>(bytes);
            break;
        case 2:
            LoadRecord<game::TVLAccountData>(bytes);
            break;
        case 3:
            LoadRecord<game::ItemServerData>(bytes);
            break;
        case 4:
            LoadPlain<int>(bytes);
            break;
        case 5:
            LoadPlain<float>(bytes);
            break;
        case 6:
            LoadPlain<double>(bytes);
            break;
        case 7:
            LoadPlain<bool>(bytes);
            break;
        case 8:
            LoadPlain<std::string>(bytes);
            break;
        default:
            LoadPlain<platform::DateTime>(bytes);
            break;
    }
    return 0;
}
