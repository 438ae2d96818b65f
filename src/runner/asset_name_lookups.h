// The asset-name lookups of the tables that live below the asset-name registry or beside the host:
// the text of a ref, the JSON writer and the tag built-ins name sprites and scripts through them.
#pragma once

// Registers the lookups of the sprite table (asset type 1) and of scripts (5: ids of 100000 and
// above name a script by its row, smaller ids a built-in). Runner_Init calls it.
void Runner_RegisterAssetNameLookups();
