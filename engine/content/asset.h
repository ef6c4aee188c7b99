#pragma once
// Data assets: content files in assets/tables/ that hold one typed object (a data table, a
// version record). They are loaded once at start and live for the whole run.
#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    /// The file name without extension ("items" for assets/tables/items.json).
    const std::string& AssetName() const { return assetName_; }
    /// Called once after every field has been set.
    virtual void OnLoaded() {}

private:
    friend class ContentLibrary;
    std::string assetName_;
};

}  // namespace engine
