#include "runner/asset_name_lookups.h"

#include "gfx/sprite.h"
#include "runtime/asset_names.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"

namespace {

constexpr int32_t kAssetSprite = 1;
constexpr int32_t kAssetScript = 5;
constexpr int32_t kFirstScriptId = 100000;

const char* SpriteName(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite ? sprite->name : nullptr;
}

const char* ScriptOrBuiltinName(int32_t id) {
    if (id >= kFirstScriptId) return Script_GetName(id);
    const char* name = nullptr;
    if (id >= 0 && id < Function_Count()) Function_GetInfo(id, &name, nullptr, nullptr);
    return name;
}

} // namespace

void Runner_RegisterAssetNameLookups() {
    Asset_RegisterNameLookup(kAssetSprite, SpriteName);
    Asset_RegisterNameLookup(kAssetScript, ScriptOrBuiltinName);
}
