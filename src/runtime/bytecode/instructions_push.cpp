// Pushes: constants (push of a typed operand, push.i, pushref), variables by reference and scope
// (push and pushv of type 5), and the direct reads push.l, push.g and push.b.
#include <cstdio>

#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/variable_reference.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/js_conversions.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/static_struct.h"
#include "runtime/string_record.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

namespace {

// --- the string table --------------------------------------------------------------------------------
const uint8_t* g_StringImage = nullptr;
const uint8_t* g_StringOffsets = nullptr;
uint32_t g_StringCount = 0;

// A new record with a copy of string `index` of the table, or null for an entry of 0.
RefCountedString* TableString(uint32_t index) {
    const uint32_t entry = VM_LoadAs<uint32_t>(g_StringOffsets + 4ull * index);
    if (entry == 0) return nullptr;
    const uint32_t length = VM_LoadAs<uint32_t>(g_StringImage + entry);
    return RefString_Create(reinterpret_cast<const char*>(g_StringImage + entry + 4), length);
}

inline bool IsUnset(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_UNSET;
}

inline void SetUndefined(RValue* v) {
    RValue_Release(v);
    RValue_InitUndefined(v);
    v->flags = 0;
}

// "Variable %s.%s(%d, %d) cannot be resolved.", unless bad references are ignored. An unset target
// raises it as a ReferenceError.
void CannotResolve(const VMFrame* f, const VMVariableReference& r, bool unset) {
    if (g_VMBadRefsIgnore) return;
    char message[1024];
    snprintf(message, sizeof message, "Variable %s.%s(%d, %d) cannot be resolved.",
             VM_OwnerName(f, r.scope, r.id), Variable_NameOfId(r.id), r.id, r.index);
    if (unset)
        JS_ThrowReferenceError(message);
    else
        ReportRuntimeErrorText(message);
}

// The object a stack-top or keyed target that is neither a pointer nor a struct designates: the
// first instance of its number.
BRObjectBase* TargetInstance(const VMFrame* f, const RValue& target) {
    const int32_t n = RValue_ToInt32(&target);
    BRObjectBase* instance = VM_FirstInstance(n, f);
    if (!instance) ReportRuntimeError("Unable to get object for index %d\n", n);
    return instance;
}

bool ReadStackTop(VMFrame* f, const VMVariableReference& r, RValue* target, RValue* out) {
    switch (target->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        const int32_t n = RValue_ToInt32(target);
        BRObjectBase* instance = VM_FirstInstance(n, f);
        if (!instance) {
            ReportRuntimeError("Unable to find instance for object index %d", n);
            return false;
        }
        return Variable_GetValue(instance, r.id, r.index, out, r.write, r.extra);
    }
    case VALUE_STRING: {
        const char* text = target->pString && target->pString->text ? target->pString->text : "";
        ReportRuntimeError("Unable to use string \"%s\" as struct", text);
        return false;
    }
    case VALUE_PTR:
    case VALUE_OBJECT: {
        BRObjectBase* object = VM_ObjectOfValue(*target);
        return object && Variable_GetValue(object, r.id, r.index, out, r.write, r.extra);
    }
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        CannotResolve(f, r, IsUnset(*target));
        SetUndefined(out);
        return true;
    default:
        if (BRObjectBase* instance = TargetInstance(f, *target))
            return Variable_GetValue(instance, r.id, r.index, out, r.write, r.extra);
        return false;
    }
}

bool ReadKeyed(VMFrame* f, const VMVariableReference& r, RValue* target, RValue* key, RValue* out) {
    BRObjectBase* object = nullptr;
    switch (target->kind & KIND_MASK) {
    case VALUE_ARRAY:
        return Array_IndexValue(out, target, nullptr, RValue_ToInt32(key), false, false);
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        CannotResolve(f, r, IsUnset(*target));
        SetUndefined(out);
        return true;
    case VALUE_PTR:
    case VALUE_OBJECT:
        object = VM_ObjectOfValue(*target);
        break;
    default:
        object = TargetInstance(f, *target);
        break;
    }
    if (!object) return false;
    RValue_Release(out);
    RValue_InitUnset(out);
    if (object->m_className && strcmp(object->m_className, "Array") == 0) {
        JS_GetByValue(object, out, key);
    } else {
        RValue text;
        RValue_InitUnset(&text);
        text.flags = 0;
        if (F_JS_ToString(&text, key) != 0 || (text.kind & KIND_MASK) != VALUE_STRING) {
            RValue_Release(&text);
            ReportRuntimeError("could not convert array-style access key to a string");
            return false;
        }
        JS_GetWithAccessor(object, out, RValue_GetCString(&text));
        RValue_Release(&text);
    }
    if (IsUnset(*out)) SetUndefined(out);
    return true;
}

// The read of one scope; `reported` when it reported its own error.
bool ReadScope(VMFrame* f, const VMVariableReference& r, RValue* target, RValue* key, RValue* out,
               bool* reported) {
    const int32_t id = r.id;
    switch (r.scope) {
    case VM_SCOPE_SELF:
        return f->self && Variable_GetValue(f->self, id, r.index, out, r.write, r.extra);
    case VM_SCOPE_OTHER:
        return f->other && Variable_GetValue(f->other, id, r.index, out, r.write, r.extra);
    case VM_SCOPE_NOONE:
        g_VariableInstanceNotFound = true;
        return false;
    case VM_SCOPE_GLOBAL:
        return Variable_Global_Get(id, r.index, out, r.write, r.extra);
    case VM_SCOPE_BUILTIN:
        if (Variable_IsGlobalVar(id)) return Variable_Global_Get(id, r.index, out, r.write, r.extra);
        if (id < BuiltinVariable_InstanceCount || id > 9999)
            return f->self && Variable_GetValue(f->self, id, r.index, out, r.write, r.extra);
        return BuiltinVariable_Get(f->self, id, r.index, out);
    case VM_SCOPE_LOCAL: {
        BRObjectBase* locals = f->locals;
        if (!locals || locals->m_slotCount == 0) return false;
        RValue* cell = BRObjectBase_FindOrAddVar(locals, id);
        if (r.write && (cell->kind & KIND_MASK) != VALUE_ARRAY) {
            RValue_Release(cell);
            cell->pArray = Array_Create();
            cell->kind = VALUE_ARRAY;
            GC_WriteBarrier(locals, RValueArray_Wrapper(cell->pArray));
        }
        BRObjectBase* saved = g_VMArrayContainer;
        g_VMArrayContainer = locals;
        const bool ok = Array_IndexValue(out, cell, locals, r.index, r.write, r.extra);
        g_VMArrayContainer = saved;
        return ok;
    }
    case VM_SCOPE_LOCAL_OR_SELF:
        // The local when the locals object holds the variable, else self's.
        if (id >= 100000 && f->locals) {
            RValue* cell = f->locals->FindVar(id);
            if (cell && !IsUnset(*cell) &&
                Array_IndexValue(out, cell, f->locals, r.index, r.write, r.extra) && !IsUnset(*out)) {
                return true;
            }
        }
        return f->self && Variable_GetValue(f->self, id, r.index, out, r.write, r.extra);
    case VM_SCOPE_STACKTOP:
        return ReadStackTop(f, r, target, out);
    case VM_SCOPE_KEYED:
        return ReadKeyed(f, r, target, key, out);
    case VM_SCOPE_ENCLOSING_ARGUMENT: {
        bool outOfScopes = false;
        RValue* cell = VM_EnclosingArgument(f, id, &outOfScopes);
        if (!cell) {
            if (outOfScopes) return false;
            SetUndefined(out); // past the arguments given
            return true;
        }
        RValue_Assign(out, cell);
        return true;
    }
    case VM_SCOPE_NEVER:
        return false;
    case VM_SCOPE_ARGUMENT: {
        int32_t argument = 0, index = 0;
        if (!VM_ArgumentOf(r, &argument, &index)) return false;
        if (argument < 0 || argument >= g_CurrentArgumentCount || !g_CurrentArguments) {
            SetUndefined(out);
            return true;
        }
        return Array_IndexValue(out, &g_CurrentArguments[argument], f->self, index, r.write, r.extra);
    }
    case VM_SCOPE_STATIC: {
        BRObjectBase* statics = Code_StaticStructOf(f->code);
        return statics && Variable_GetValue(statics, id, r.index, out, r.write, r.extra);
    }
    default:
        if (r.scope == VM_SCOPE_ALL || r.scope == -11 || r.scope == -12 || r.scope >= 0) {
            const bool ok = Variable_GetValueByTarget(r.scope, id, r.index, out, r.write, r.extra);
            if (!ok && !g_ArrayIndexFailure.failed && g_VariableInstanceNotFound) {
                VM_ReportError(f, "Unable to find any instance for object index '%d' name '%s'", r.scope,
                               VM_ObjectName(r.scope));
                *reported = true;
            }
            return ok;
        }
        return false;
    }
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* f) {
    VMVariableReference r;
    sp = VM_DecodeReference(word, operand, sp, &r);
    RValue target, key;
    RValue_InitUndefined(&target);
    RValue_InitUndefined(&key);
    uint8_t* slot;
    if (r.scope == VM_SCOPE_STACKTOP) {
        target = VM_Load(sp);
        slot = sp;
    } else if (r.scope == VM_SCOPE_KEYED) {
        target = VM_Load(sp);
        key = VM_Load(sp + 16);
        slot = sp + 16;
    } else {
        slot = sp - 16;
    }
    RValue out;
    RValue_InitUnset(&out);
    out.flags = 0;
    Variable_ClearLookupFlags();
    ReleaseAtExit release{&target, &key};
    bool reported = false;
    const bool ok = ReadScope(f, r, &target, &key, &out, &reported);
    if (!reported && (!ok || IsUnset(out))) {
        const char* name = Variable_NameOfId(r.id);
        if (IsUnset(out)) {
            VM_ReportError(f, "Variable %s.%s(%d, %d) not set before reading it.",
                           VM_OwnerName(f, r.scope, r.id), name, r.id, r.index);
        } else {
            if (g_ArrayIndexFailure.failed) {
                VM_ReportError(
                    f, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                    g_ArrayIndexFailure.index, g_ArrayIndexFailure.length, r.scope, name, r.id, r.index);
            } else if (g_VariableInstanceNotFound) {
                VM_ReportError(f, "Unable to find any instance for object index '%d' name '%s'", r.scope,
                               VM_ObjectName(r.scope));
            } else {
                VM_ReportError(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                               VM_ShownScope(r.scope, f), name, r.id, r.index);
            }
        }
    }
    if (IsUnset(out)) SetUndefined(&out);
    VM_Store(slot, out);
    return slot;
}

} // namespace

void VM_SetStringTable(const uint8_t* image, const uint8_t* offsets, uint32_t count) {
    g_StringImage = offsets ? image : nullptr;
    g_StringOffsets = offsets;
    g_StringCount = offsets ? count : 0;
}

uint32_t VM_StringCount() {
    return g_StringCount;
}

const char* VM_StringText(uint32_t index, uint32_t* length) {
    *length = 0;
    if (index >= g_StringCount) return nullptr;
    const uint32_t entry = VM_LoadAs<uint32_t>(g_StringOffsets + 4ull * index);
    if (entry == 0) return nullptr;
    *length = VM_LoadAs<uint32_t>(g_StringImage + entry);
    return reinterpret_cast<const char*>(g_StringImage + entry + 4);
}

VM_HANDLER(VM_DoPush) {
    ContainerStackScope container(nullptr);
    if (!(word & VM_WORD_HAS_OPERAND)) return PushVariable(word, sp, operand, frame);
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT64:
        sp -= 8;
        memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT: // the 4-byte float as it stands in the operand
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
        sp -= 4;
        memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_SPECIAL:
        sp -= 4;
        VM_StoreAs<int32_t>(sp, VM_Low16(word));
        return sp;
    case VM_TYPE_VARIABLE:
        return PushVariable(word, sp, operand, frame);
    case VM_TYPE_STRING:
        // Dispatch was refused for an index outside the table.
        sp -= 8;
        VM_StoreAs<RefCountedString*>(sp, TableString(VM_LoadAs<uint32_t>(operand)));
        return sp;
    case VM_TYPE_WATCH_STRING: {
        const char* text =
            g_VMServices.watchString ? g_VMServices.watchString(VM_LoadAs<int32_t>(operand)) : nullptr;
        sp -= 8;
        VM_StoreAs<RefCountedString*>(sp, text ? RefString_CreateFromCString(text) : nullptr);
        return sp;
    }
    default:
        return sp; // types 8 to 14 push nothing
    }
}

VM_HANDLER(VM_DoPushI) {
    sp -= 4;
    VM_StoreAs<int32_t>(sp, VM_Low16(word));
    return sp;
}

VM_HANDLER(VM_DoPushLocal) {
    const int32_t id = static_cast<int32_t>(VM_LoadAs<uint32_t>(operand) & 0x07FFFFFFu);
    sp -= 16;
    RValue out;
    RValue_InitUnset(&out);
    out.flags = 0;
    if (frame->locals) {
        if (RValue* cell = frame->locals->FindVar(id)) RValue_CopyInit(&out, cell);
    }
    if (IsUnset(out)) {
        VM_ReportError(frame, "local variable %s(%d) not set before reading it.", Variable_NameOfId(id), id);
        SetUndefined(&out);
    }
    VM_Store(sp, out);
    return sp;
}

VM_HANDLER(VM_DoPushGlobal) {
    const int32_t id = static_cast<int32_t>(VM_LoadAs<uint32_t>(operand) & 0x07FFFFFFu);
    sp -= 16;
    RValue out;
    RValue_InitUnset(&out);
    out.flags = 0;
    if (g_pGlobal) {
        if (RValue* cell = g_pGlobal->FindVar(id)) RValue_CopyInit(&out, cell);
    }
    if (IsUnset(out)) {
        VM_ReportError(frame, "global variable name '%s' index (%d) not set before reading it.",
                       Variable_NameOfId(id), id);
        SetUndefined(&out);
    }
    VM_Store(sp, out);
    return sp;
}

VM_HANDLER(VM_DoPushBuiltin) {
    const int32_t id = static_cast<int32_t>(VM_LoadAs<uint32_t>(operand) & 0x07FFFFFFu);
    sp -= 16;
    RValue out;
    RValue_InitReal(&out, 0);
    out.flags = 0;
    if (id < g_BuiltinVariableCount) {
        BuiltinVariable_Get(frame->self, id, ARRAY_INDEX_WHOLE, &out);
        if (IsUnset(out)) RValue_InitReal(&out, 0); // a getter that wrote nothing leaves the 0
    } else {
        VM_ReportError(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", id,
                       g_BuiltinVariableCount);
    }
    VM_Store(sp, out);
    return sp;
}

// pushref: a ref value from the operand's asset-tagged id (top byte 14 an instance, 15 a particle
// system instance, else the asset type).
uint8_t* VM_DoPushRef(uint8_t* sp, const uint8_t* operand) {
    const uint32_t e = VM_LoadAs<uint32_t>(operand);
    const uint32_t top = e >> 24;
    const int32_t refType = top == 14   ? 0x4000001
                            : top == 15 ? 0x4000004
                                        : 0x1000000 + static_cast<int32_t>(top);
    RValue ref;
    RValue_InitRefValue(&ref, refType, static_cast<int32_t>(e & 0xFFFFFF));
    ref.flags = 0;
    sp -= 16;
    VM_Store(sp, ref);
    return sp;
}
