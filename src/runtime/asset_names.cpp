#include "runtime/asset_names.h"

namespace {
constexpr int kAssetTypes = 14;
AssetNameLookup g_Lookups[kAssetTypes] = {};
} // namespace

void Asset_RegisterNameLookup(int32_t assetType, AssetNameLookup lookup) {
    if (assetType >= 0 && assetType < kAssetTypes) g_Lookups[assetType] = lookup;
}

AssetNameLookup Asset_NameLookup(int32_t assetType) {
    return assetType >= 0 && assetType < kAssetTypes ? g_Lookups[assetType] : nullptr;
}

const char* Asset_GetName(int32_t index, int32_t assetType) {
    if (assetType < 0 || assetType >= kAssetTypes || !g_Lookups[assetType]) return "<undefined>";
    const char* name = g_Lookups[assetType](index);
    return name ? name : "<undefined>";
}
