// Arbitrary bytes as a --server-tables file, seeded into the stand-in's store and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devservices/backend_store.h"
#include "devservices/db_path.h"
#include "platform/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One in-memory store serves every input of the process.
    static auto store = devservices::BackendStore::Open(":memory:", nullptr);
    const auto tables =
        platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!tables || !tables->is_object()) return 0;
    std::string why;
    for (const auto& [name, value] : tables->items()) {
        // An empty answer from CheckDbKey means the key is accepted; other names are skipped.
        if (devservices::CheckDbKey(name).empty()) store->Put({name}, value, &why);
    }
    (void)store->Get({}).dump();
    // Null at the root replaces this input's tables, so the next input does not build on them.
    store->Put({}, nullptr, &why);
    return 0;
}
