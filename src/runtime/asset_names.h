// Asset names by index and asset type (0 object .. 13 tileset, as in ref types).
#pragma once

#include <cstdint>

// The asset's name, or "<undefined>" when no asset of that type has the index.
const char* Asset_GetName(int32_t index, int32_t assetType);

// The name lookup of one asset type; asset tables register theirs as they are loaded.
using AssetNameLookup = const char* (*)(int32_t index);
void Asset_RegisterNameLookup(int32_t assetType, AssetNameLookup lookup);
// The registered lookup of an asset type, or null.
AssetNameLookup Asset_NameLookup(int32_t assetType);
