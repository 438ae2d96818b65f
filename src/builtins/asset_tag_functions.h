// The tag built-ins (tag_get_asset_ids, tag_get_assets) and the asset-tag built-ins
// (asset_add_tags, asset_remove_tags, asset_has_tags, asset_has_any_tag, asset_get_tags,
// asset_clear_tags), over the host's tag store (asset_tag_hooks.h).
#pragma once

void AssetTagFunctions_Register();
