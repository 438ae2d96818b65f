#include "builtins/asset_tag_functions.h"

#include <cstdint>
#include <vector>

#include "builtins/asset_lookup.h"
#include "builtins/asset_tag_hooks.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/asset_names.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

AssetTagHooks g_AssetTagHooks = {};

namespace {

void SetBool(RValue& result, bool value) {
    RValue_Release(&result);
    RValue_InitReal(&result, value ? 1.0 : 0.0);
}

// result becomes a new array of count elements, element i set by fill(i, element).
template <class Fill>
void SetArray(RValue& result, BRObjectBase* self, int32_t count, Fill fill) {
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    if (g_ArrayCopyOnWrite) ++result.pArray->refCount;
    for (int32_t i = count - 1; i >= 0; --i) {
        ScopedRValue element;
        fill(i, &element);
        Array_SetElementDirect(&result, &element, self, i);
    }
}

// The asset argument and the optional kind argument after the texts.
struct AssetArgument {
    int32_t index = -1;
    int32_t kind = -1;
};

// -> false when the built-in raised (the report returned).
bool ReadAsset(const char* name, RValue* args, int32_t argc, int32_t minArgs, AssetArgument* asset) {
    if (argc < minArgs || argc > minArgs + 1) {
        ReportRuntimeError("%s() - wrong number of arguments", name);
        return false;
    }
    const bool kindGiven = argc == minArgs + 1;
    const int32_t kindArgument = kindGiven ? Arg_GetInt32(args, argc - 1) : -1;
    const RValue* arg = &args[0];
    const uint32_t valueKind = arg->kind & KIND_MASK;
    bool named = true;
    int32_t kind = -1;
    int32_t index = -1;
    if (valueKind == VALUE_STRING) {
        index = Asset_FindByName(Arg_GetString(args, 0), &kind);
    } else if (valueKind == VALUE_REF) {
        index = AssetRef_GetKind(arg, &kind);
    } else {
        named = false;
        index = Arg_GetInt32(args, 0);
        if (!kindGiven) {
            ReportRuntimeError("%s() - asset type argument is required for numeric asset indexes", name);
            return false;
        }
        kind = kindArgument;
    }
    if (named && index >= 0 && kindGiven && kindArgument != kind) {
        ReportRuntimeError("%s() - asset '%s' is a %s, but optional asset type argument specified a %s", name,
                           Asset_GetName(index, kind), AssetKind_GetName(kind),
                           AssetKind_GetName(kindArgument));
        return false;
    }
    asset->index = index;
    asset->kind = kind;
    return true;
}

// The shape of asset_add_tags, asset_remove_tags and the two tests: asset, tags, optional kind.
template <class Op>
void AssetTagsCall(RValue& result, int32_t argc, RValue* args, const char* name, const char* listName,
                   Op op) {
    SetBool(result, false);
    AssetArgument asset;
    if (!ReadAsset(name, args, argc, 2, &asset)) return;
    std::vector<const char*> texts;
    if (!Arg_GetStringList(args, 1, listName, &texts)) return;
    if (asset.index < 0) return;
    SetBool(result, op(asset, texts));
}

void F_AssetAddTags(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    AssetTagsCall(result, argc, args, "asset_add_tags", "asset_add_tags",
                  [](const AssetArgument& a, std::vector<const char*>& texts) {
                      return g_AssetTagHooks.addTags &&
                             g_AssetTagHooks.addTags(a.index, a.kind, texts.data(),
                                                     static_cast<int32_t>(texts.size()));
                  });
}

void F_AssetRemoveTags(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    AssetTagsCall(result, argc, args, "asset_remove_tags", "asset_remove_tags",
                  [](const AssetArgument& a, std::vector<const char*>& texts) {
                      return g_AssetTagHooks.removeTags &&
                             g_AssetTagHooks.removeTags(a.index, a.kind, texts.data(),
                                                        static_cast<int32_t>(texts.size()));
                  });
}

void HasTags(RValue& result, int32_t argc, RValue* args, const char* name, bool all) {
    AssetTagsCall(result, argc, args, name, "asset_has_tag",
                  [all](const AssetArgument& a, std::vector<const char*>& texts) {
                      return g_AssetTagHooks.hasTags &&
                             g_AssetTagHooks.hasTags(a.index, a.kind, texts.data(),
                                                     static_cast<int32_t>(texts.size()), all);
                  });
}
void F_AssetHasTags(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    HasTags(result, argc, args, "asset_has_tags", true);
}
void F_AssetHasAnyTag(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    HasTags(result, argc, args, "asset_has_any_tag", false);
}

void F_AssetGetTags(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    SetArray(result, self, 0, [](int32_t, RValue*) {});
    AssetArgument asset;
    if (!ReadAsset("asset_get_tags", args, argc, 1, &asset)) return;
    const char* const* tags = nullptr;
    const int32_t count = asset.index >= 0 && g_AssetTagHooks.getTags
                              ? g_AssetTagHooks.getTags(asset.index, asset.kind, &tags)
                              : 0;
    SetArray(result, self, count, [tags](int32_t i, RValue* element) { RValue_SetString(element, tags[i]); });
}

void F_AssetClearTags(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    SetBool(result, false);
    AssetArgument asset;
    if (!ReadAsset("asset_clear_tags", args, argc, 1, &asset)) return;
    SetBool(result, asset.index >= 0 && g_AssetTagHooks.clearTags &&
                        g_AssetTagHooks.clearTags(asset.index, asset.kind));
}

void F_TagGetAssets(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    SetArray(result, self, 0, [](int32_t, RValue*) {});
    if (argc != 1) {
        ReportRuntimeError("tag_get_assets() - wrong number of arguments");
        return;
    }
    std::vector<const char*> texts;
    if (!Arg_GetStringList(args, 0, "tag_get_assets", &texts)) return;
    std::vector<const char*> names;
    if (!g_AssetTagHooks.getAssets ||
        !g_AssetTagHooks.getAssets(texts.data(), static_cast<int32_t>(texts.size()), &names))
        return;
    SetArray(result, self, static_cast<int32_t>(names.size()), [&names](int32_t i, RValue* element) {
        RValue_SetString(element, names[static_cast<size_t>(i)]);
    });
}

void F_TagGetAssetIds(RValue& result, BRObjectBase* self, BRObjectBase*, int32_t argc, RValue* args) {
    SetArray(result, self, 0, [](int32_t, RValue*) {});
    if (argc != 2) {
        ReportRuntimeError("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    std::vector<const char*> texts;
    if (!Arg_GetStringList(args, 0, "tag_get_asset_ids", &texts)) return;
    const int32_t kind = Arg_GetInt32(args, 1);
    std::vector<int32_t> ids, kinds;
    if (!g_AssetTagHooks.getAssetIds ||
        !g_AssetTagHooks.getAssetIds(texts.data(), kind, static_cast<int32_t>(texts.size()), &ids, &kinds))
        return;
    // With kind -1 each reference carries its asset's own kind.
    SetArray(result, self, static_cast<int32_t>(ids.size()), [&](int32_t i, RValue* element) {
        const size_t at = static_cast<size_t>(i);
        RValue_InitRefValue(element, REFTYPE_ASSET_BASE | (kind >= 0 ? kind : kinds[at]), ids[at]);
    });
}

} // namespace

void AssetTagFunctions_Register() {
    Function_Add("tag_get_asset_ids", F_TagGetAssetIds, 2, true);
    Function_Add("tag_get_assets", F_TagGetAssets, 1, true);
    Function_Add("asset_add_tags", F_AssetAddTags, 2, true);
    Function_Add("asset_remove_tags", F_AssetRemoveTags, 2, true);
    Function_Add("asset_has_tags", F_AssetHasTags, 2, true);
    Function_Add("asset_has_any_tag", F_AssetHasAnyTag, 2, true);
    Function_Add("asset_get_tags", F_AssetGetTags, 1, true);
    Function_Add("asset_clear_tags", F_AssetClearTags, 1, true);
}
