// Values, variable lists, the instance record, the call stack and the instance list. See
// debug_buffer.h.
#include "runner/debugger/debug_buffer.h"

#include <algorithm>
#include <cstring>

#include "gfx/sprite.h"
#include "motion/physics.h"
#include "runner/debugger/debug_objects.h"
#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/object_base.h"
#include "runtime/script_exception.h"
#include "runtime/string_record.h"
#include "runtime/variable_access.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

constexpr uint32_t kKindDataMask = 0x0FFFFFFF; // the data follows from the low 28 bits of the kind word
constexpr int32_t kMaxPrototypeDepth = 64;     // a chain longer than this is treated as ending
constexpr int32_t kMaxCallRecords = 100;       // per frame
constexpr int32_t kObjectKindMethod = OBJECT_KIND_SCRIPTREF;
constexpr int32_t kObjectKindContainer = OBJECT_KIND_CONTAINER;

int32_t g_KnownVariableLimit = VARIABLE_ID_FIRST_USER; // built-in ids are always known

bool IsSet(const RValue* value) {
    return (value->kind & KIND_MASK) != VALUE_UNSET;
}

template <typename Visit>
void ForEachVariable(const BRObjectBase* object, Visit&& visit) {
    const VariableMap* map = object ? object->m_variables : nullptr;
    if (!map) return;
    for (int32_t i = 0; i < map->m_capacity; ++i) {
        const VariableMapEntry& entry = map->m_entries[i];
        if (entry.hash != 0 && entry.cell) visit(entry.id, entry.cell);
    }
}

bool ClassIs(const BRObjectBase* object, const char* name) {
    return object->m_className && strcmp(object->m_className, name) == 0;
}

// A member read of one variable (accessors deliver their result), errors suppressed; the cell
// itself when the read fails.
void WriteMemberValue(DebugWriter& w, BRObjectBase* object, int32_t id, const RValue* cell) {
    RValue value;
    RValue_InitUnset(&value);
    bool read = false;
    {
        ErrorSuppression quiet;
        try {
            read = Variable_GetValue(object, id, ARRAY_INDEX_WHOLE, &value, false) && !g_ErrorOccurred;
        } catch (const BRTXLException&) {
            read = false;
        }
    }
    DebugBuffer_WriteRValue(w, read ? &value : cell);
    RValue_Release(&value);
}

// The value of a built-in instance variable by name into *value (left undefined when it has none),
// errors suppressed.
void ReadBuiltin(CInstance* instance, const char* name, RValue* value) {
    const int32_t index = BuiltinVariable_FindIndex(name);
    if (index < 0) return;
    ErrorSuppression quiet;
    try {
        BuiltinVariable_Get(instance, index, ARRAY_INDEX_WHOLE, value);
    } catch (const BRTXLException&) {
    }
}

void WriteBuiltinValue(DebugWriter& w, CInstance* instance, const char* name) {
    RValue value;
    RValue_InitUndefined(&value);
    ReadBuiltin(instance, name, &value);
    DebugBuffer_WriteRValue(w, &value);
    RValue_Release(&value);
}

float BuiltinNumber(CInstance* instance, const char* name) {
    RValue value;
    RValue_InitUndefined(&value);
    ReadBuiltin(instance, name, &value);
    float number = 0;
    const uint32_t kind = value.kind & KIND_MASK;
    if (kind == VALUE_REAL || kind == VALUE_BOOL) number = static_cast<float>(value.val);
    if (kind == VALUE_INT32) number = static_cast<float>(value.v32);
    if (kind == VALUE_INT64) number = static_cast<float>(value.v64);
    RValue_Release(&value);
    return number;
}

void Flag(DebugWriter& w, const CInstance* instance, uint32_t flag) {
    w.U32((instance->m_Instflags & flag) ? 1 : 0);
}

// The physics block: 18 words, all zero without a body.
void WritePhysics(DebugWriter& w, CInstance* instance) {
    const CPhysicsObject* body = instance->m_pPhysicsObject;
    if (!body) {
        for (int i = 0; i < 18; ++i) w.U32(0);
        return;
    }
    // The body's states as its phy_ variables read them (degrees, room units).
    auto flag = [&](const char* name) { w.U32(BuiltinNumber(instance, name) > 0.5f ? 1 : 0); };
    flag("phy_active");
    flag("phy_fixed_rotation");
    w.F32(BuiltinNumber(instance, "phy_angular_velocity"));
    for (const char* name : {"phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x", "phy_speed_y",
                             "phy_position_x", "phy_position_y", "phy_rotation"})
        w.F32(BuiltinNumber(instance, name));
    flag("phy_bullet");
    w.F32(BuiltinNumber(instance, "phy_com_x"));
    w.F32(BuiltinNumber(instance, "phy_com_y"));
    flag("phy_dynamic");
    flag("phy_kinematic");
    w.F32(BuiltinNumber(instance, "phy_inertia"));
    w.F32(BuiltinNumber(instance, "phy_mass"));
    flag("phy_sleeping");
}

// One call-stack record: the code's address, a pc, self and other, the arguments and the locals.
void WriteRecord(DebugWriter& w, const void* code, int32_t pc, BRObjectBase* self, BRObjectBase* other,
                 const RValue* arguments, int32_t argumentCount, BRObjectBase* locals) {
    w.U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code)));
    w.U32(static_cast<uint32_t>(pc));
    DebugBuffer_WriteSelf(w, self, false);
    DebugBuffer_WriteSelf(w, other, false);
    const int32_t count = arguments ? std::max(argumentCount, 0) : 0;
    w.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) DebugBuffer_WriteRValue(w, &arguments[i]);
    DebugBuffer_WriteLocals(w, locals, true);
}

} // namespace

// --- the writer -------------------------------------------------------------------------------------------

bool DebugWriter::Reserve(uint32_t count) {
    if (overflowed_) return false;
    const uint64_t needed = static_cast<uint64_t>(buffer_->position) + count;
    if (needed <= buffer_->size) return true;
    if (needed > BUFFER_MAX_SIZE) {
        overflowed_ = true;
        return false;
    }
    uint64_t grown = std::max<uint64_t>(static_cast<uint64_t>(buffer_->size) * 2, needed);
    if (grown > BUFFER_MAX_SIZE) grown = BUFFER_MAX_SIZE;
    buffer_->Resize(static_cast<int>(grown));
    if (needed > buffer_->size) {
        overflowed_ = true;
        return false;
    }
    return true;
}

void DebugWriter::String(const char* text) {
    if (!text) text = "<null>";
    String(text, static_cast<uint32_t>(strlen(text)));
}

void DebugWriter::String(const char* text, uint32_t length) {
    if (!text) {
        String(nullptr);
        return;
    }
    U32(length + 1);
    Raw(text, length);
    U8(0);
}

void Debug_WriteString(IBuffer* buffer, const char* text) {
    DebugWriter w(buffer);
    w.String(text);
}

DebugPage Debug_Page(int32_t total, int32_t start) {
    if (total < 0) total = 0;
    if (start < 0) return {0, total <= 50 ? total : 0};
    const int64_t left = int64_t{total} - start;
    if (left <= 0) return {start, 0};
    return {start, left <= 50 ? static_cast<int32_t>(left) : 50};
}

// --- values and variables -------------------------------------------------------------------------------

void DebugBuffer_WriteRValue(DebugWriter& w, const RValue* value) {
    w.U32(value->kind);
    switch (value->kind & kKindDataMask) {
    case VALUE_REAL:
    case VALUE_BOOL:
        w.F64(value->val);
        break;
    case VALUE_STRING: {
        const RefCountedString* s = value->pString;
        if (s && s->text)
            w.String(s->text, RefString_Length(s));
        else
            w.String(nullptr);
        break;
    }
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        w.U64(static_cast<uint64_t>(value->v64));
        break;
    case VALUE_OBJECT:
        w.U64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value->pObj)));
        w.S32(value->pObj ? value->pObj->m_objectKind : 0);
        break;
    case VALUE_INT32:
        w.S32(value->v32);
        break;
    default:
        break;
    }
}

void DebugBuffer_WriteStructVars(DebugWriter& w, BRObjectBase* object, bool include) {
    const uint32_t countAt = w.ReserveU32();
    if (!include || !object) return;
    uint32_t count = 0;
    int32_t depth = 0;
    for (BRObjectBase* o = object; o && depth < kMaxPrototypeDepth; o = o->m_prototype, ++depth) {
        if (ClassIs(o, "[[Instance]]") || ClassIs(o, "[[Method]]")) continue;
        ForEachVariable(o, [&](int32_t id, RValue* cell) {
            if (!IsSet(cell)) return;
            w.String(Variable_NameOfId(id));
            if ((cell->kind & KIND_MASK) == VALUE_UNDEFINED)
                DebugBuffer_WriteRValue(w, cell);
            else
                WriteMemberValue(w, o, id, cell);
            ++count;
        });
    }
    w.PatchU32(countAt, count);
}

void DebugBuffer_WriteLocals(DebugWriter& w, BRObjectBase* locals, bool include) {
    const uint32_t countAt = w.ReserveU32();
    if (!include || !locals) return;
    uint32_t count = 0;
    ForEachVariable(locals, [&](int32_t id, RValue* cell) {
        if (id < 0) return;
        w.S32(id);
        DebugBuffer_WriteRValue(w, cell);
        ++count;
    });
    w.PatchU32(countAt, count);
}

void DebugBuffer_WriteInstanceVars(DebugWriter& w, BRObjectBase* instance, bool include) {
    const uint32_t countAt = w.ReserveU32();
    if (!include || !instance) return;
    uint32_t count = 0;
    ForEachVariable(instance, [&](int32_t id, RValue* cell) {
        if (!IsSet(cell)) return;
        if (id < g_KnownVariableLimit) {
            w.S32(id);
        } else {
            w.S32(-1);
            w.String(Variable_NameOfId(id));
        }
        DebugBuffer_WriteRValue(w, cell);
        ++count;
    });
    w.PatchU32(countAt, count);
}

void DebugBuffer_WriteGlobals(DebugWriter& w, bool include) {
    const uint32_t countAt = w.ReserveU32();
    if (!include || !g_pGlobal) return;
    uint32_t count = 0;
    ForEachVariable(g_pGlobal, [&](int32_t id, RValue* cell) {
        if (id < VARIABLE_ID_FIRST_USER || !IsSet(cell)) return;
        if ((cell->kind & KIND_MASK) == VALUE_OBJECT && cell->pObj &&
            (cell->pObj->m_objectKind == kObjectKindMethod ||
             cell->pObj->m_objectKind == kObjectKindContainer))
            return;
        if (id < g_KnownVariableLimit) {
            w.S32(id - VARIABLE_ID_FIRST_USER);
        } else {
            w.S32(-1);
            w.String(Variable_NameOfId(id));
        }
        DebugBuffer_WriteRValue(w, cell);
        ++count;
    });
    w.PatchU32(countAt, count);
}

void Debug_SetKnownVariableLimit(int32_t limit) {
    g_KnownVariableLimit = limit < VARIABLE_ID_FIRST_USER ? VARIABLE_ID_FIRST_USER : limit;
}

int32_t Debug_KnownVariableLimit() {
    return g_KnownVariableLimit;
}

// --- instances
// ----------------------------------------------------------------------------------------------

void DebugBuffer_WriteInstance(DebugWriter& w, CInstance* instance) {
    // 1. identity and position
    w.U32(static_cast<uint32_t>(instance->id));
    w.U32(static_cast<uint32_t>(instance->i_objectindex));
    w.F32(instance->i_x);
    w.F32(instance->i_y);
    // 2. motion
    for (float v : {instance->i_direction, instance->i_friction, instance->i_gravity, instance->i_gravitydir,
                    instance->i_hspeed, instance->i_vspeed, instance->i_speed, instance->i_xprevious,
                    instance->i_yprevious})
        w.F32(v);
    // 3. sprite and image
    w.U32(static_cast<uint32_t>(instance->i_spriteindex));
    w.F32(instance->i_imagealpha);
    w.F32(instance->i_imageangle);
    w.U32(instance->i_imageblend);
    w.F32(instance->GetImageIndex());
    w.U32(static_cast<uint32_t>(instance->GetImageNumber()));
    w.F32(instance->i_imagespeed);
    w.F32(instance->i_imagescalex);
    w.F32(instance->i_imagescaley);
    // 4. alarms
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i) w.U32(static_cast<uint32_t>(instance->GetAlarm(i)));
    // 5. path
    const CInstancePath* path = instance->pPath;
    if (path) {
        w.U32(static_cast<uint32_t>(path->i_pathindex));
        w.F32(path->i_pathposition);
        w.F32(path->i_pathpositionprevious);
        w.U32(static_cast<uint32_t>(path->i_pathend));
        w.F32(path->i_pathscale);
        w.F32(path->i_pathspeed);
        w.F32(path->i_pathorientation);
    } else {
        w.U32(DEBUG_NONE);
        w.F32(0);
        w.F32(0);
        w.U32(0);
        w.F32(1);
        w.F32(0);
        w.F32(0);
    }
    // 6. start, persistence, depth, visibility, mask, solidity
    w.F32(instance->i_xstart);
    w.F32(instance->i_ystart);
    Flag(w, instance, INSTFLAG_PERSISTENT);
    w.F32(instance->i_depth);
    Flag(w, instance, INSTFLAG_VISIBLE);
    w.S32(instance->i_maskindex);
    Flag(w, instance, INSTFLAG_SOLID);
    // 7. the bounding box, brought up to date first
    if (instance->m_Instflags & INSTFLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
    w.F32(instance->i_bbox.top);
    w.F32(instance->i_bbox.bottom);
    w.F32(instance->i_bbox.left);
    w.F32(instance->i_bbox.right);
    // 8. the sprite's size and origin, scaled
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (sprite) {
        w.F32(static_cast<float>(sprite->width) * instance->i_imagescalex);
        w.F32(static_cast<float>(sprite->height) * instance->i_imagescaley);
        w.F32(static_cast<float>(sprite->xOrigin) * instance->i_imagescalex);
        w.F32(static_cast<float>(sprite->yOrigin) * instance->i_imagescaley);
    } else {
        for (int i = 0; i < 4; ++i) w.F32(0);
    }
    // 9. physics
    WritePhysics(w, instance);
    // 10. timeline (its state lives in the path record)
    w.U32(path ? static_cast<uint32_t>(path->i_timelineindex) : DEBUG_NONE);
    Flag(w, instance, INSTFLAG_TIMELINE_RUNNING);
    w.F32(path ? path->i_timelinespeed : -1.0f);
    w.F32(path ? path->i_timelineposition : -1.0f);
    Flag(w, instance, INSTFLAG_TIMELINE_LOOP);
    // 11. layer and sequence instance
    WriteBuiltinValue(w, instance, "layer");
    WriteBuiltinValue(w, instance, "sequence_instance");
    // 12. UI layers
    const uint32_t onUILayer = (instance->m_Instflags & INSTFLAG_UI_LAYER) ? 1 : 0;
    w.U32(onUILayer);
    w.U32((instance->m_Instflags & INSTFLAG_SCREEN_UI_LAYER) ? 2 : onUILayer);
    // 13. variables
    DebugBuffer_WriteInstanceVars(w, instance, true);
}

void DebugBuffer_WriteSelf(DebugWriter& w, BRObjectBase* object, bool checkLive) {
    if (object && checkLive && !Debug_IsLiveObject(object)) object = nullptr;
    if (object && object->m_objectKind == OBJECT_KIND_INSTANCE) {
        w.U32(static_cast<uint32_t>(static_cast<CInstance*>(object)->id));
        return;
    }
    w.U32(DEBUG_NONE);
    if (!object) {
        w.U32(VALUE_UNSET);
        return;
    }
    RValue value;
    value.pObj = object;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    DebugBuffer_WriteRValue(w, &value);
}

void DebugBuffer_WriteCallStack(DebugWriter& w, const VMFrame* frame, bool withData) {
    if (!withData) {
        w.U32(DEBUG_NONE);
        return;
    }
    const int32_t argumentCount = g_CurrentArguments ? std::max(g_CurrentArgumentCount, 0) : 0;
    w.U32(static_cast<uint32_t>(argumentCount));
    for (int32_t i = 0; i < argumentCount; ++i) DebugBuffer_WriteRValue(w, &g_CurrentArguments[i]);
    const uint32_t countAt = w.ReserveU32();
    uint32_t count = 0;
    for (const VMFrame* f = frame; f; f = f->outer) {
        if (f != frame) {
            WriteRecord(w, f->codeWords, f->pc, f->self, f->other, f->arguments, f->argumentCount, f->locals);
            ++count;
        }
        const int32_t limit = std::min(f->callDepth, kMaxCallRecords);
        VMCallRecord* record = f->callRecord;
        for (int32_t n = 0; record && n < limit; ++n) {
            VM_CheckRecord(record);
            if (!record->callerBuffer) break;
            // The caller's arguments lie where the machine's return finds them.
            const auto* arguments = reinterpret_cast<const RValue*>(VMFrame_At(f, record->callerArguments));
            WriteRecord(w, record->callerBuffer->m_code, record->returnPc, record->callerSelf,
                        record->callerOther, arguments, record->callerArgumentCount, record->callerLocals);
            ++count;
            record = record->callerRecord == -1
                         ? nullptr
                         : reinterpret_cast<VMCallRecord*>(VMFrame_At(f, record->callerRecord));
        }
    }
    w.PatchU32(countAt, count);
}

void DebugBuffer_WriteInstanceList(DebugWriter& w, bool include) {
    const uint32_t countAt = w.ReserveU32();
    if (!include || !CurrentRoom) return;
    uint32_t count = 0;
    for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext) {
        w.U32(static_cast<uint32_t>(instance->id));
        w.U32(static_cast<uint32_t>(instance->i_objectindex));
        ++count;
    }
    w.PatchU32(countAt, count);
}
