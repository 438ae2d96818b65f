// The nine-slice settings as scripts see them: the "NineSlice" struct's six properties, the sprite's
// attachment of a struct (CSprite::SetNineSlice) and the collector proxy that keeps it alive.
#include <cstring>

#include "base/console.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"
#include "runtime/variable_names.h"

namespace {

constexpr int32_t kTileModeCount = 5;
constexpr int32_t kNoIndex = ARRAY_INDEX_WHOLE;

// The class's shared prototype, kept alive by the global object container until a game end forgets
// every root and the collector frees it. Its properties are variables by id, and a new game starts
// the ids anew: it is used only while its object-table slot still holds it and the ids it was made
// with are current (a new one is made otherwise).
BRObjectBase* g_NineSlicePrototype = nullptr;
int32_t g_NineSlicePrototypeSlot = -1;
uint32_t g_NineSlicePrototypeIds = 0;

void DropStalePrototype() {
    if (!g_NineSlicePrototype) return;
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const int32_t s = g_NineSlicePrototypeSlot;
    const bool alive = s >= 0 && s < t.capacity && t.slots && t.slots[s] == g_NineSlicePrototype;
    if (alive && g_NineSlicePrototypeIds == Variable_TableStarts()) return;
    if (alive) GlobalObjectContainer_Remove(g_NineSlicePrototype);
    g_NineSlicePrototype = nullptr;
}

CNineSliceData* Target(BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_NINESLICE ? static_cast<CNineSliceData*>(self) : nullptr;
}

// Getters receive (index); setters (value, index), with the count saying only the value.
int32_t GetterIndex(int32_t argc, RValue** args) {
    return argc > 0 ? static_cast<int32_t>(RValue_ToInt64(args[0])) : kNoIndex;
}

int32_t SetterIndex(int32_t argc, RValue** args) {
    return argc > 0 && args[1] ? static_cast<int32_t>(RValue_ToInt64(args[1])) : kNoIndex;
}

void SetReal(RValue& result, double value) {
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// A scalar property: an index is refused.
bool RefuseIndex(int32_t index) {
    if (index == kNoIndex) return false;
    ReportRuntimeError("trying to index a property which is not an array");
    return true;
}

// "left", "top", "right", "bottom": one getter and setter each over the field's address.
template <int32_t CNineSliceData::*Field>
RValue& GetSize(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n || RefuseIndex(GetterIndex(argc, args))) return result;
    SetReal(result, double(n->*Field));
    return result;
}

template <int32_t CNineSliceData::*Field>
RValue& SetSize(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n || argc < 1 || RefuseIndex(SetterIndex(argc, args))) return result;
    n->*Field = RValue_ToInt32(args[0]);
    n->meshDirty = true;
    return result;
}

RValue& GetEnabled(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n || RefuseIndex(GetterIndex(argc, args))) return result;
    SetReal(result, n->enabled ? 1.0 : 0.0);
    return result;
}

RValue& SetEnabled(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n || argc < 1 || RefuseIndex(SetterIndex(argc, args))) return result;
    n->enabled = RValue_ToBool(args[0]);
    return result;
}

// An index outside 0..4 (negative ones too) is reported with the array's five elements.
bool ModeIndexValid(int32_t index) {
    if (static_cast<uint32_t>(index) < uint32_t(kTileModeCount)) return true;
    ReportRuntimeError("trying to access index %d from an array with %d elements", index, kTileModeCount);
    return false;
}

RValue& GetTileMode(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n) return result;
    const int32_t index = GetterIndex(argc, args);
    if (index != kNoIndex) {
        if (ModeIndexValid(index)) SetReal(result, double(n->tileModes[index]));
        return result;
    }
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, kTileModeCount);
    for (int32_t i = 0; i < kTileModeCount; ++i) RValue_InitReal(&result.pArray->items[i], n->tileModes[i]);
    return result;
}

RValue& SetTileMode(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    CNineSliceData* n = Target(self);
    if (!n || argc < 1) return result;
    const int32_t index = SetterIndex(argc, args);
    if (index != kNoIndex) {
        if (!ModeIndexValid(index)) return result;
        n->tileModes[index] = RValue_ToInt32(args[0]); // stored as given
        n->meshDirty = true;
        return result;
    }
    const RValue* value = args[0];
    if (value->kind != VALUE_ARRAY || !value->pArray) return result; // anything else is ignored
    const RValueArray* array = value->pArray;
    if (array->length > 0 && !array->items) {
        ReportRuntimeError("Invalid array passed to tilemode property");
        return result;
    }
    if (array->length < kTileModeCount) {
        ReportRuntimeError("Array passed to tilemode property is too small - should have %d elements",
                           kTileModeCount);
        return result;
    }
    for (int32_t i = 0; i < kTileModeCount; ++i) {
        int32_t mode = RValue_ToInt32(&array->items[i]);
        if (static_cast<uint32_t>(mode) > uint32_t(NINESLICE_HIDE)) {
            g_pDebugConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                mode);
            mode = NINESLICE_STRETCH;
        }
        n->tileModes[i] = mode;
        n->meshDirty = true;
    }
    return result;
}

const BuiltinStructProperty kProperties[] = {
    {"left", GetSize<&CNineSliceData::left>, SetSize<&CNineSliceData::left>},
    {"top", GetSize<&CNineSliceData::top>, SetSize<&CNineSliceData::top>},
    {"right", GetSize<&CNineSliceData::right>, SetSize<&CNineSliceData::right>},
    {"bottom", GetSize<&CNineSliceData::bottom>, SetSize<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

} // namespace

CNineSliceData::CNineSliceData() : BRObjectBase(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET) {
    BRObjectBase_Register(this, OBJECT_KIND_NINESLICE);
    DropStalePrototype();
    InitBuiltinStruct(&g_NineSlicePrototype, "NineSlice", "NineSlicePrototype", kProperties,
                      int32_t(sizeof(kProperties) / sizeof(kProperties[0])));
    g_NineSlicePrototypeSlot = g_NineSlicePrototype->m_slot;
    g_NineSlicePrototypeIds = Variable_TableStarts();
}

void CNineSliceData::CopySettings(const CNineSliceData& other) {
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    enabled = other.enabled;
    memcpy(tileModes, other.tileModes, sizeof(tileModes));
    meshDirty = true;
}

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner) : BRObjectBase(0, VALUE_UNSET), sprite(owner) {
    BRObjectBase_Register(this, OBJECT_KIND_CONTAINER);
    GlobalObjectContainer_Add(this);
}

Sprite_GCProxy::~Sprite_GCProxy() {
    // Freed while its sprite still holds it (the roots forgotten at a game end): the struct is no
    // longer kept alive, so the sprite lets go of it too.
    if (sprite && sprite->gcProxy == this) {
        sprite->gcProxy = nullptr;
        sprite->nineSlice = nullptr;
    }
}

bool Sprite_GCProxy::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (sprite && sprite->nineSlice) GC_PushToMarkStack(sprite->nineSlice, false);
    return true;
}

void Sprite_GCProxy::Detach() {
    sprite = nullptr;
    GlobalObjectContainer_Remove(this);
}

void CSprite::SetNineSlice(CNineSliceData* data) {
    if (!GC_IsEnabled() && nineSlice != data) delete nineSlice;
    nineSlice = data;
    if (!GC_IsEnabled()) return;
    if (data) {
        if (!gcProxy) gcProxy = new Sprite_GCProxy(this);
        GC_WriteBarrier(gcProxy, data);
    } else if (gcProxy) {
        gcProxy->Detach();
        gcProxy = nullptr;
    }
}
