// Sprite definitions of run-time texture groups: the member names, the messages, the style and one
// definition read into a sprite. The masks are sprite_definition_masks.cpp; the sequence is made by
// the sequence layer through g_SpriteDefinitionHooks.
#include "draw/sprite_definition.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "gfx/texture_groups.h"
#include "gfx/tpage_entry.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "runtime/text_form.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

const char* g_pTextureGroupError = "";
SpriteDefinitionHooks g_SpriteDefinitionHooks;

namespace {

// ---- Member names, bound to variable ids once per run of the variable tables ----

enum Key : int32_t {
    kSprites,
    // sprite definitions
    kWidth,
    kHeight,
    kXOffset,
    kYOffset,
    kFrames,
    kBBoxLeft,
    kBBoxTop,
    kBBoxRight,
    kBBoxBottom,
    kFrameSpeed,
    kFrameType,
    kRotatedBounds,
    kBBoxKind,
    kCollisionMask,
    kCollisionMasks,
    kNineSlice,
    kMessages,
    kFrameInfo,
    // frames
    kX,
    kY,
    kW,
    kH,
    kFrameXOffset,
    kFrameYOffset,
    kCropWidth,
    kCropHeight,
    kOriginalWidth,
    kOriginalHeight,
    kTexture,
    kTp,
    // nine-slice
    kLeft,
    kTop,
    kRight,
    kBottom,
    kTileModeLeft,
    kTileModeTop,
    kTileModeRight,
    kTileModeBottom,
    kTileModeCentre,
    // messages and frame info ("frame" is shared)
    kFrame,
    kMessage,
    kDuration,
    kImageIndex,
    kKeyCount
};

constexpr const char* kKeyNames[kKeyCount] = {
    "sprites",
    "width",
    "height",
    "xoffset",
    "yoffset",
    "frames",
    "bbox_left",
    "bbox_top",
    "bbox_right",
    "bbox_bottom",
    "frame_speed",
    "frame_type",
    "rotated_bounds",
    "bbox_kind",
    "collision_mask",
    "collision_masks",
    "nineslice",
    "messages",
    "frame_info",
    "x",
    "y",
    "w",
    "h",
    "x_offset",
    "y_offset",
    "crop_width",
    "crop_height",
    "original_width",
    "original_height",
    "texture",
    "tp",
    "left",
    "top",
    "right",
    "bottom",
    "tilemode_left",
    "tilemode_top",
    "tilemode_right",
    "tilemode_bottom",
    "tilemode_centre",
    "frame",
    "message",
    "duration",
    "image_index",
};

struct Keys {
    int32_t ids[kKeyCount];
    uint32_t tables = 0; // the variable tables' start count the ids belong to
    Keys() {
        std::fill(std::begin(ids), std::end(ids), -1); // "sprites" at -1: not bound yet
    }
};
Keys g_keys;

// The key among [first, last] whose id this is, else -1.
int32_t KeyOf(int32_t id, Key first, Key last) {
    for (int32_t k = first; k <= last; ++k) {
        if (g_keys.ids[k] == id) return k;
    }
    return -1;
}

// ---- Messages ----

std::string g_errorText;

void Report(const std::string& text) {
    SpriteDefinition_Report(text);
}

std::string Quoted(const char* text) {
    return std::string("\"") + (text ? text : "") + "\"";
}

void ReportUnknownKey(const char* what, int32_t id, const char* name) {
    Report(std::string("unknown ") + what + " definition key " + Quoted(Variable_NameOfId(id)) +
           " for sprite " + Quoted(name));
}

// ---- Values ----

bool IsStruct(const RValue* v) {
    return v && (v->kind & KIND_MASK) == VALUE_OBJECT && v->pObj &&
           v->pObj->m_objectKind == OBJECT_KIND_STRUCT;
}
bool IsArray(const RValue* v) {
    return v && (v->kind & KIND_MASK) == VALUE_ARRAY && v->pArray;
}

struct Member {
    int32_t id;
    const RValue* value;
};

// A struct's own members in the order its text form lists them (by variable id, as struct_json
// does), so the walk does not depend on the map's capacity.
std::vector<Member> MembersOf(const BRObjectBase* object) {
    std::vector<Member> members;
    if (object) BRObjectBase_OpenVariables(object); // the cells are handed out
    const VariableMap* map = object ? object->m_variables : nullptr;
    if (!map) return members;
    for (int32_t i = 0; i < map->m_capacity; ++i) {
        const VariableMapEntry& e = map->m_entries[i];
        if (e.hash > 0 && e.cell) members.push_back({e.id, e.cell});
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.id < b.id; });
    return members;
}

int32_t ArrayLength(const RValue* v) {
    return IsArray(v) ? std::max(v->pArray->length, 0) : 0;
}

int16_t Int16(const RValue* v) {
    return static_cast<int16_t>(RValue_ToInt32(v));
}

} // namespace

void SpriteDefinition_Report(const std::string& text) {
    g_errorText = text;
    g_pTextureGroupError = g_errorText.c_str();
    if (g_pDebugConsole) g_pDebugConsole->Output("%s\n", g_errorText.c_str());
}

void SpriteDefinition_InitKeys() {
    if (g_keys.ids[kSprites] != -1 && g_keys.tables == Variable_TableStarts()) return;
    for (int32_t k = 0; k < kKeyCount; ++k) g_keys.ids[k] = Variable_IdForName(kKeyNames[k]);
    g_keys.tables = Variable_TableStarts();
}

// ---- One struct of each kind ----

void SpriteDefinition_ParseFrame(const TextureGroup* group, const char* name, BRObjectBase* frame,
                                 TPageEntry* out) {
    for (const Member& m : MembersOf(frame)) {
        switch (KeyOf(m.id, kX, kTp)) {
        case kX:
            out->sourceX = Int16(m.value);
            break;
        case kY:
            out->sourceY = Int16(m.value);
            break;
        case kW:
            out->sourceWidth = Int16(m.value);
            break;
        case kH:
            out->sourceHeight = Int16(m.value);
            break;
        case kFrameXOffset:
            out->targetX = Int16(m.value);
            break;
        case kFrameYOffset:
            out->targetY = Int16(m.value);
            break;
        case kCropWidth:
            out->targetWidth = Int16(m.value);
            break;
        case kCropHeight:
            out->targetHeight = Int16(m.value);
            break;
        case kOriginalWidth:
            out->boundingWidth = Int16(m.value);
            break;
        case kOriginalHeight:
            out->boundingHeight = Int16(m.value);
            break;
        case kTexture:
            out->page = Int16(m.value);
            break;
        case kTp: {
            // An index past the group's images names no page: the frame keeps the one it had.
            const int32_t tp = RValue_ToInt32(m.value);
            const int32_t count = group ? static_cast<int32_t>(group->textures.size()) : 0;
            if (tp < 0 || tp >= count) {
                Report("sprite " + Quoted(name) + " frame tp " + std::to_string(tp) + " is outside the " +
                       std::to_string(count) + " textures of its group");
                break;
            }
            out->page = static_cast<int16_t>(group->textures[static_cast<size_t>(tp)]);
            break;
        }
        default:
            ReportUnknownKey("frame", m.id, name);
            break;
        }
    }
}

void SpriteDefinition_ParseNineSlice(const char* name, BRObjectBase* nineSlice,
                                     SpriteNineSliceDefinition* out) {
    for (const Member& m : MembersOf(nineSlice)) {
        const int32_t key = KeyOf(m.id, kLeft, kTileModeCentre);
        switch (key) {
        case kLeft:
            out->left = RValue_ToInt32(m.value);
            break;
        case kTop:
            out->top = RValue_ToInt32(m.value);
            break;
        case kRight:
            out->right = RValue_ToInt32(m.value);
            break;
        case kBottom:
            out->bottom = RValue_ToInt32(m.value);
            break;
        case kTileModeLeft:
        case kTileModeTop:
        case kTileModeRight:
        case kTileModeBottom:
        case kTileModeCentre:
            out->tileModes[key - kTileModeLeft] = RValue_ToInt32(m.value);
            break;
        default:
            ReportUnknownKey("nineslice", m.id, name);
            break;
        }
    }
}

void SpriteDefinition_ParseMessage(const char* name, BRObjectBase* message, SpriteMessageDefinition* out) {
    for (const Member& m : MembersOf(message)) {
        if (m.id == g_keys.ids[kFrame]) {
            out->frame = RValue_ToReal(m.value);
        } else if (m.id == g_keys.ids[kMessage]) {
            out->hasText = true;
            if ((m.value->kind & KIND_MASK) == VALUE_STRING) {
                out->text = RValue_GetCString(m.value);
            } else {
                char* text = RValue_TextForm(m.value);
                out->text = text ? text : "";
                MemMgr_Free(text);
            }
        } else {
            ReportUnknownKey("broadcast message", m.id, name);
        }
    }
}

void SpriteDefinition_ParseFrameInfo(const char* name, BRObjectBase* frameInfo,
                                     SpriteFrameInfoDefinition* out) {
    for (const Member& m : MembersOf(frameInfo)) {
        if (m.id == g_keys.ids[kFrame])
            out->frame = RValue_ToReal(m.value);
        else if (m.id == g_keys.ids[kDuration])
            out->duration = RValue_ToReal(m.value);
        else if (m.id == g_keys.ids[kImageIndex])
            out->imageIndex = RValue_ToInt32(m.value);
        else
            ReportUnknownKey("frame info", m.id, name);
    }
}

// ---- A whole definition ----

namespace {

// The struct elements of an array value (others skipped).
void CollectStructs(const RValue* array, std::vector<BRObjectBase*>& out) {
    const int32_t n = ArrayLength(array);
    for (int32_t i = 0; i < n; ++i) {
        const RValue* e = &array->pArray->items[i];
        if (IsStruct(e)) out.push_back(e->pObj);
    }
}

} // namespace

int32_t SpriteDefinition_Build(TextureGroup* group, const char* name, const RValue* definition) {
    SpriteDefinition_InitKeys();
    if (!IsStruct(definition)) {
        Report("sprite definition for " + Quoted(name) + " must be a struct");
        return -1;
    }
    const std::string label = name ? name : "";
    const char* n = label.c_str();

    // 1. One walk: scalars stored, structs and masks collected.
    int32_t width = -1, height = -1, xOrigin = 0, yOrigin = 0, frameType = 0, bboxKind = -1;
    double box[4] = {0, 0, 0, 0}; // left, top, right, bottom
    bool boxGiven[4] = {false, false, false, false};
    double frameSpeed = 30;
    bool rotated = false;
    std::vector<BRObjectBase*> frameStructs, messageStructs, frameInfoStructs;
    BRObjectBase* nineSliceStruct = nullptr;
    std::vector<const RValue*> masks;
    for (const Member& m : MembersOf(definition->pObj)) {
        const int32_t key = KeyOf(m.id, kWidth, kFrameInfo);
        switch (key) {
        case kWidth:
            width = RValue_ToInt32(m.value);
            break;
        case kHeight:
            height = RValue_ToInt32(m.value);
            break;
        case kXOffset:
            xOrigin = RValue_ToInt32(m.value);
            break;
        case kYOffset:
            yOrigin = RValue_ToInt32(m.value);
            break;
        case kBBoxLeft:
        case kBBoxTop:
        case kBBoxRight:
        case kBBoxBottom:
            box[key - kBBoxLeft] = RValue_ToReal(m.value);
            boxGiven[key - kBBoxLeft] = true;
            break;
        case kFrameSpeed:
            frameSpeed = RValue_ToReal(m.value);
            break;
        case kFrameType:
            frameType = RValue_ToInt32(m.value);
            break;
        case kRotatedBounds:
            rotated = RValue_ToBool(m.value);
            break;
        case kBBoxKind:
            bboxKind = RValue_ToInt32(m.value);
            break;
        case kFrames:
            if (IsArray(m.value))
                CollectStructs(m.value, frameStructs);
            else
                Report("sprite " + Quoted(n) + " frames entry should be an array");
            break;
        case kNineSlice:
            if (IsStruct(m.value))
                nineSliceStruct = m.value->pObj;
            else
                Report("sprite " + Quoted(n) + " nineslice entry should be a struct");
            break;
        case kMessages:
            if (IsArray(m.value))
                CollectStructs(m.value, messageStructs);
            else
                Report("sprite " + Quoted(n) + " messages entry should be an array");
            break;
        case kFrameInfo:
            if (IsArray(m.value))
                CollectStructs(m.value, frameInfoStructs);
            else
                Report("sprite " + Quoted(n) + " frame_info entry should be an array");
            break;
        case kCollisionMask:
            if (IsArray(m.value))
                masks.push_back(m.value);
            else
                Report("sprite " + Quoted(n) + " collision_mask entry should be an array");
            break;
        case kCollisionMasks: {
            if (!IsArray(m.value)) {
                Report("sprite " + Quoted(n) + " collision_masks entry should be an array");
                break;
            }
            const int32_t count = ArrayLength(m.value);
            for (int32_t i = 0; i < count; ++i) {
                const RValue* e = &m.value->pArray->items[i];
                if (IsArray(e))
                    masks.push_back(e);
                else
                    Report("sprite " + Quoted(n) + " collision_masks element " + std::to_string(i) +
                           " should be an array");
            }
            break;
        }
        default:
            ReportUnknownKey("sprite", m.id, n);
            break;
        }
    }

    // 2. Frames, with the final size as their defaults.
    const int16_t w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    const int16_t firstPage =
        group && !group->textures.empty() ? static_cast<int16_t>(group->textures.front()) : int16_t(-1);
    std::vector<TPageEntry> frames;
    frames.reserve(frameStructs.size());
    for (BRObjectBase* f : frameStructs) {
        TPageEntry e{0, 0, w, h, 0, 0, w, h, w, h, firstPage};
        SpriteDefinition_ParseFrame(group, n, f, &e);
        frames.push_back(e);
    }

    // 3. Nine-slice, messages (each from frame 0 and no text), frame info.
    SpriteNineSliceDefinition nineSlice;
    if (nineSliceStruct) SpriteDefinition_ParseNineSlice(n, nineSliceStruct, &nineSlice);
    std::vector<SpriteMessageDefinition> messages(messageStructs.size());
    for (size_t i = 0; i < messageStructs.size(); ++i)
        SpriteDefinition_ParseMessage(n, messageStructs[i], &messages[i]);
    std::vector<SpriteFrameInfoDefinition> frameInfo(frameInfoStructs.size());
    for (size_t i = 0; i < frameInfoStructs.size(); ++i)
        SpriteDefinition_ParseFrameInfo(n, frameInfoStructs[i], &frameInfo[i]);

    // 4. The bounding box: defaults for the sides not given, then each pair put in order.
    const double defaults[4] = {0, 0, double(width) - 1, double(height) - 1};
    for (int i = 0; i < 4; ++i) {
        if (!boxGiven[i]) box[i] = defaults[i];
    }
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    if (box[0] > box[2]) std::swap(box[0], box[2]);

    // 5. The sprite.
    const int32_t index = Sprite_AddNew(n);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return index;
    sprite->type = SPRITE_TYPE_BITMAP;
    sprite->width = width;
    sprite->height = height;
    sprite->xOrigin = xOrigin;
    sprite->yOrigin = yOrigin;
    sprite->frameCount = static_cast<int32_t>(frames.size());
    sprite->bboxLeft = static_cast<float>(box[0]);
    sprite->bboxTop = static_cast<float>(box[1]);
    sprite->bboxRight = static_cast<float>(box[2]);
    sprite->bboxBottom = static_cast<float>(box[3]);
    sprite->playbackSpeed = static_cast<float>(frameSpeed);
    sprite->playbackSpeedType = frameType;
    sprite->collisionKind = rotated ? SPRITE_COLLISION_ROTATED : SPRITE_COLLISION_BOX;
    sprite->ComputeCullRadius();

    // 6. Frame records of its own.
    for (const TPageEntry& e : frames) sprite->AddOwnedFrame(e);

    // 7. Masks.
    SpriteDefinition_BuildMasks(sprite, n, masks, bboxKind);

    // 8. Nine-slice, enabled, only when given.
    if (nineSliceStruct) {
        auto* data = new CNineSliceData();
        data->left = nineSlice.left;
        data->top = nineSlice.top;
        data->right = nineSlice.right;
        data->bottom = nineSlice.bottom;
        std::copy(std::begin(nineSlice.tileModes), std::end(nineSlice.tileModes), data->tileModes);
        data->enabled = true;
        sprite->SetNineSlice(data);
    } else {
        sprite->SetNineSlice(nullptr);
    }

    // 9. The sequence, only for messages or frame timing.
    if ((!messages.empty() || !frameInfo.empty()) && g_SpriteDefinitionHooks.buildSequence)
        g_SpriteDefinitionHooks.buildSequence(sprite, messages, frameInfo);
    return index;
}

bool TextureGroupStyle_Parse(TextureGroup* group, const RValue* style) {
    SpriteDefinition_InitKeys();
    if (!IsStruct(style)) return true;
    bool ok = true;
    std::vector<int32_t> sprites;
    for (const Member& m : MembersOf(style->pObj)) {
        if (m.id != g_keys.ids[kSprites]) {
            Report(std::string("unknown texture group style key ") + Variable_NameOfId(m.id));
            ok = false;
            continue;
        }
        if (!IsStruct(m.value)) continue; // a "sprites" that is no struct defines nothing
        for (const Member& d : MembersOf(m.value->pObj)) {
            const int32_t index = SpriteDefinition_Build(group, Variable_NameOfId(d.id), d.value);
            if (index >= 0) sprites.push_back(index);
        }
    }
    if (group) group->sprites = std::move(sprites);
    return ok;
}
