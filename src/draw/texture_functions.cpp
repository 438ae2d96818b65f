#include "draw/texture_functions.h"

#include <cstring>
#include <string>
#include <vector>

#include "draw/sprite_definition.h"
#include "gfx/background.h"
#include "gfx/texture_global_scale.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/json_value.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"

namespace {

void SetReals(RValue* out, const float* values, int32_t count) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, count);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&array->items[i], values[i]);
    RValue_Release(out);
    out->flags = 0;
    out->kind = VALUE_ARRAY;
    out->pArray = array;
}

// The page a texture value names: an entry's page or a page index; -1 for anything else (a number
// or pointer that names no texture is never cut down to an index).
int32_t PageOf(const RValue* args, int i) {
    const TextureValue v = Texture_Resolve(Arg_GetPtrOrNumber(args, i));
    return v.kind == TextureValueKind::Page || v.kind == TextureValueKind::Entry ? v.page : -1;
}

bool IsBufferRef(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_REF && RValue_RefType(v) == REFTYPE_BUFFER;
}

bool IsStruct(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_OBJECT && v.pObj && v.pObj->m_objectKind != OBJECT_KIND_INSTANCE;
}

// One entry of texturegroup_add's textures into the group: a buffer (one reference taken on it) or
// the resolved path of a file, then a page without bytes that loads from it on demand -> false
// after the error was raised (the reporter returned).
bool AddGroupEntry(TextureGroup* group, int32_t groupId, const RValue* entry) {
    if (IsBufferRef(*entry)) {
        IBuffer* buffer = GetIBuffer(static_cast<int32_t>(entry->v64 & 0xFFFFFFFF));
        if (!buffer) {
            ReportRuntimeErrorText("invalid buffer reference");
            return false;
        }
        // The page reads the buffer's bytes when it loads; the group holds the buffer until it goes.
        ++buffer->asyncUseCount;
        group->buffers.push_back(buffer);
        group->files.emplace_back();
    } else {
        const char* name = Arg_GetString(entry, 0);
        char path[4096];
        int32_t length = -1;
        if (SaveFileExists(name))
            length = ResolveSavePath(path, sizeof path, name);
        else if (BundleFileExists(name))
            length = ResolveReadPath(path, sizeof path, name);
        if (length < 0) {
            ReportRuntimeError("unable to find texture %s\n", name);
            return false;
        }
        group->buffers.push_back(nullptr);
        group->files.emplace_back(path, static_cast<size_t>(length));
    }
    const int32_t index = TexturePage_AddFromImage(nullptr, 0, false);
    TexturePage* page = TexturePage_Find(index);
    page->group = groupId;
    page->dataFilePage = kPageOfAddedGroup;
    page->groupFile = static_cast<int32_t>(group->textures.size());
    group->textures.push_back(index);
    return true;
}

} // namespace

void Texture_EntryUVs(const TPageEntry* entry, float out[8]) {
    static constexpr float kWhole[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    memcpy(out, kWhole, sizeof kWhole);
    const TexturePage* page = entry ? TexturePage_Get(entry->page) : nullptr;
    if (!page) return;
    // texelWidth and texelHeight are the reciprocals of the created texture's size.
    out[0] = float(entry->sourceX) * page->texelWidth;
    out[1] = float(entry->sourceY) * page->texelHeight;
    out[2] = float(entry->sourceX + entry->sourceWidth) * page->texelWidth;
    out[3] = float(entry->sourceY + entry->sourceHeight) * page->texelHeight;
    out[4] = float(entry->targetX);
    out[5] = float(entry->targetY);
    out[6] = float(entry->targetWidth) / float(entry->boundingWidth);
    out[7] = float(entry->targetHeight) / float(entry->boundingHeight);
}

void F_TextureGetWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, Texture_GetWidth(Arg_GetPtrOrNumber(args, 0)));
}

void F_TextureGetHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    RValue_AssignReal(&result, Texture_GetHeight(Arg_GetPtrOrNumber(args, 0)));
}

void F_TexturePreload(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const int32_t page = PageOf(args, 0);
    if (page >= 0) Texture_Preload(page);
}

void F_TextureSetPriority(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    const int32_t page = PageOf(args, 0);
    if (page >= 0) Texture_SetPriority(page, Arg_GetFloat(args, 1));
}

void F_TextureGlobalScale(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const int32_t scale = Arg_GetInt32(args, 0);
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        ReportRuntimeErrorText(
            "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    TextureGlobalScale_Set(scale);
}

void F_TextureGetUVs(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    // Only an entry the runner knows is read as one; a page index, or a number that names nothing,
    // gives the whole texture.
    const TextureValue v = Texture_Resolve(Arg_GetPtrOrNumber(args, 0));
    float uvs[8];
    Texture_EntryUVs(v.kind == TextureValueKind::Entry ? v.entry : nullptr, uvs);
    SetReals(&result, uvs, 8);
}

void F_TextureGroupAdd(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    SpriteDefinition_InitKeys();
    const std::string name = Arg_GetString(args, 0);
    if (TextureGroup_FindByName(name.c_str())) {
        ReportRuntimeError("texturegroup_add(): error - texture group with name \"%s\" already exists\n",
                           name.c_str());
        return;
    }
    std::vector<const RValue*> entries;
    if ((args[1].kind & KIND_MASK) == VALUE_ARRAY) {
        const RValueArray* array = args[1].pArray;
        for (int32_t i = 0; array && i < array->length; ++i) entries.push_back(&array->items[i]);
    } else {
        entries.push_back(&args[1]);
    }
    int32_t id = -1;
    TextureGroup* group = TextureGroup_Alloc(&id);
    group->name = name;
    group->files.reserve(entries.size());
    group->buffers.reserve(entries.size());
    for (const RValue* entry : entries)
        if (!AddGroupEntry(group, id, entry)) return;

    RValue style;
    RValue_InitUndefined(&style);
    const RValue* definitions = nullptr;
    if (argc >= 3 && (args[2].kind & KIND_MASK) == VALUE_STRING) {
        const char* error = "";
        if (!JsonParseToRValue(&style, Arg_GetString(args, 2), &error)) {
            RValue_Release(&style);
            ReportRuntimeError("json parsing error - %s", error);
            return;
        }
        definitions = &style;
    } else if (argc >= 3 && IsStruct(args[2])) {
        definitions = &args[2];
    }
    const bool parsed = !definitions || TextureGroupStyle_Parse(group, definitions);
    RValue_Release(&style);
    if (!parsed) ReportRuntimeError("%s", g_pTextureGroupError ? g_pTextureGroupError : "");
}

void F_TextureGroupDelete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    int32_t index = -1;
    const bool deleted =
        TextureGroup_FindByName(Arg_GetString(args, 0), &index) && TextureGroup_Delete(index);
    RValue_AssignBool(&result, deleted);
}

namespace {

// The tileset the first argument names; a run-time error and none when it does not exist.
const CBackground* TilesetArg(RValue* args) {
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (!tileset) ReportRuntimeErrorText("Trying to get texture from non-existing tileset.");
    return tileset;
}

} // namespace

void F_TilesetGetTexture(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const CBackground* tileset = TilesetArg(args);
    if (!tileset) return;
    RValue_Release(&result);
    RValue_InitPtr(&result, reinterpret_cast<void*>(tileset->GetTexture()));
}

void F_TilesetGetUVs(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const CBackground* tileset = TilesetArg(args);
    if (!tileset) return;
    float uvs[8];
    Texture_EntryUVs(tileset->entry, uvs);
    SetReals(&result, uvs, 8);
}
