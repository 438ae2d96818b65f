// Stores and stack shuffles: pop and popv (a value into a variable by reference and scope, and the
// first-type-15 move of an item deeper into the stack), popz, dup, and the fast store into a local.
#include <algorithm>
#include <cstdio>

#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/variable_reference.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/calls.h"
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

inline bool IsUnset(const RValue& v) {
    return (v.kind & KIND_MASK) == VALUE_UNSET;
}

// Takes a value of a stack type off the stack -> false for a type a store cannot take. An int64
// is a number when the value lay on top (first type 2), an int64 value otherwise.
bool TakeValue(uint32_t type, bool int64AsNumber, uint8_t** sp, RValue* out) {
    out->flags = 0;
    switch (type) {
    case VM_TYPE_DOUBLE:
        RValue_InitReal(out, VM_LoadAs<double>(*sp));
        *sp += 8;
        return true;
    case VM_TYPE_INT32:
        RValue_InitReal(out, VM_LoadAs<int32_t>(*sp));
        *sp += 4;
        return true;
    case VM_TYPE_INT64: {
        const int64_t v = VM_LoadAs<int64_t>(*sp);
        if (int64AsNumber)
            RValue_InitReal(out, static_cast<double>(v));
        else
            RValue_InitInt64(out, v);
        *sp += 8;
        return true;
    }
    case VM_TYPE_BOOL:
        RValue_InitBool(out, VM_LoadAs<int32_t>(*sp) != 0 ? 1 : 0);
        *sp += 4;
        return true;
    case VM_TYPE_VARIABLE:
        *out = VM_Load(*sp);
        *sp += 16;
        return true;
    case VM_TYPE_STRING:
        out->pString = VM_LoadAs<RefCountedString*>(*sp); // the record's reference passes to the value
        out->kind = VALUE_STRING;
        *sp += 8;
        return true;
    default:
        return false;
    }
}

// The delete form's result: a bool value where the consumed items were.
uint8_t* PushDeleteResult(uint8_t* sp, bool deleted) {
    RValue result;
    RValue_InitBool(&result, deleted ? 1 : 0);
    result.flags = 0;
    sp -= 16;
    VM_Store(sp, result);
    return sp;
}

// "Variable %s.%s(%d, %d) cannot be resolved." for a target a store cannot reach.
void CannotResolve(const VMFrame* f, const VMVariableReference& r) {
    if (g_VMBadRefsIgnore) return;
    ReportRuntimeError("Variable %s.%s(%d, %d) cannot be resolved.", VM_OwnerName(f, r.scope, r.id),
                       Variable_NameOfId(r.id), r.id, r.index);
}

bool StoreStackTop(VMFrame* f, const VMVariableReference& r, const RValue& target, const RValue* value) {
    switch (target.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return Variable_SetByTarget(RValue_ToInt32(&target), r.id, r.index, value);
    case VALUE_PTR:
    case VALUE_OBJECT: {
        BRObjectBase* object = VM_ObjectOfValue(target);
        return !object || object->SetVariable(r.id, r.index, value);
    }
    default:
        CannotResolve(f, r);
        return true;
    }
}

// The text of a keyed store's key -> false when it has none.
bool KeyText(const RValue* key, RValue* text) {
    RValue_InitUnset(text);
    text->flags = 0;
    return F_JS_ToString(text, key) == 0 && (text->kind & KIND_MASK) == VALUE_STRING;
}

// A keyed store (target[key] = value) or delete -> whether it went through; a delete pushes its
// result.
bool StoreKeyed(VMFrame* f, const VMVariableReference& r, RValue* target, const RValue* key, RValue* value,
                bool isDelete, uint8_t** sp) {
    const uint32_t kind = target->kind & KIND_MASK;
    if (kind == VALUE_ARRAY && !isDelete) {
        // The popped target's reference goes first, so the store does not copy an array only it shared.
        RValue_Release(target);
        Array_SetElement(target, value, nullptr, RValue_ToInt32(key));
        RValue_InitUndefined(target);
        return true;
    }
    BRObjectBase* object = kind == VALUE_OBJECT || kind == VALUE_PTR ? VM_ObjectOfValue(*target) : nullptr;
    if (!object) {
        if (!g_VMBadRefsIgnore) {
            RValue text;
            const bool named = KeyText(key, &text);
            char message[1024];
            snprintf(message, sizeof message, "Variable %s[%s](%d, %d) cannot be resolved.",
                     VM_OwnerName(f, r.scope, r.id), named ? RValue_GetCString(&text) : "", r.id, r.index);
            RValue_Release(&text);
            ReportRuntimeErrorText(message);
        }
        if (isDelete) *sp = PushDeleteResult(*sp, false);
        return true;
    }
    RValue text;
    if (!KeyText(key, &text)) {
        RValue_Release(&text);
        ReportRuntimeError("could not convert array-style access key to a string");
        return false;
    }
    ReleaseAtExit release{&text};
    const char* name = RValue_GetCString(&text);
    if (isDelete) {
        RValue result;
        RValue_InitBool(&result, 0);
        result.flags = 0;
        for (BRObjectBase* p = object; p; p = p->m_prototype) {
            if (!p->m_deleteProperty) continue;
            p->m_deleteProperty(object, &result, name, false);
            break;
        }
        *sp -= 16;
        VM_Store(*sp, result);
        return true;
    }
    const int32_t id = Variable_FindId(name);
    RValue* cell = id >= 0 ? object->FindVar(id) : nullptr;
    if (cell && (cell->kind & KIND_MASK) == VALUE_ACCESSOR)
        Accessor_CallSetter(object, value, cell);
    else
        JS_Put(object, value, name, false);
    return true;
}

// pop with first type 15: the top item (of the second type's width) moves below the next n bytes.
uint8_t* PopMove(uint32_t word, uint8_t* sp, VMFrame* f) {
    const int32_t s = VM_TypeWidth(VM_SecondType(word));
    const int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
    const int32_t move = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    uint8_t* top = VMFrame_Top(f);
    if (n < 0 || sp + n + s > top || sp + move > top) {
        VM_ReportError(f, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    uint8_t saved[16];
    memcpy(saved, sp, static_cast<size_t>(s));
    memmove(sp, sp + s, static_cast<size_t>(n));
    memcpy(sp + n, saved, static_cast<size_t>(s));
    return sp + move;
}

} // namespace

VM_HANDLER(VM_DoPop) {
    const uint32_t first = VM_FirstType(word);
    if (first == VM_TYPE_SPECIAL) return PopMove(word, sp, frame);
    if (first != VM_TYPE_INT32 && first != VM_TYPE_VARIABLE) {
        VM_ReportError(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const uint32_t second = VM_SecondType(word);
    RValue value;
    RValue_InitUndefined(&value);
    value.flags = 0;
    if (first == VM_TYPE_INT32 && !TakeValue(second, true, &sp, &value)) {
        VM_ReportError(frame, "Pop :: Execution Engine");
        return sp;
    }
    VMVariableReference r;
    sp = VM_DecodeReference(word, operand, sp, &r);
    RValue target, key;
    RValue_InitUndefined(&target);
    RValue_InitUndefined(&key);
    target.flags = key.flags = 0;
    if (r.scope == VM_SCOPE_STACKTOP) {
        target = VM_Load(sp);
        sp += 16;
    } else if (r.scope == VM_SCOPE_KEYED) {
        target = VM_Load(sp);
        key = VM_Load(sp + 16);
        sp += 32;
    }
    ReleaseAtExit release{&target, &key, &value};

    bool isDelete = false;
    if (first == VM_TYPE_VARIABLE) {
        if (second == VM_TYPE_DELETE) {
            isDelete = true;
        } else if (second == VM_TYPE_UNSET) {
            RValue_InitUnset(&value);
            value.flags = 0;
        } else if (!TakeValue(second, false, &sp, &value)) {
            VM_ReportError(frame, "Pop :: Execution Engine");
            return sp;
        }
        if (isDelete && (r.scope == VM_SCOPE_STACKTOP || r.scope == VM_SCOPE_KEYED) && IsUnset(target)) {
            JS_ThrowReferenceError("Cannot find variable to delete");
            return sp;
        }
    }
    if (r.write) value.flags &= ~2u;

    ArrayIndexFailure_Clear();
    const int32_t id = r.id;
    BRObjectBase* self = frame->self;
    bool ok = true;
    switch (r.scope) {
    case VM_SCOPE_SELF:
    case VM_SCOPE_OTHER: {
        BRObjectBase* object = r.scope == VM_SCOPE_SELF ? self : frame->other;
        if (isDelete) return PushDeleteResult(sp, false);
        ok = object && object->SetVariable(id, r.index, &value);
        break;
    }
    case VM_SCOPE_GLOBAL:
        if (isDelete) return PushDeleteResult(sp, false);
        ok = Variable_Global_Set(id, r.index, &value);
        break;
    case VM_SCOPE_BUILTIN:
        if (isDelete) return PushDeleteResult(sp, false);
        if (Variable_IsGlobalVar(id))
            ok = Variable_Global_Set(id, r.index, &value);
        else if (id < BuiltinVariable_InstanceCount || id > 9999)
            ok = self && self->SetVariable(id, r.index, &value);
        else
            ok = BuiltinVariable_Set(self, id, r.index, &value);
        break;
    case VM_SCOPE_LOCAL: {
        BRObjectBase* locals = frame->locals && frame->locals->m_slotCount != 0 ? frame->locals : nullptr;
        if (isDelete) {
            RValue* cell = locals ? locals->FindVar(id) : nullptr;
            const bool undefined = !cell || (cell->kind & KIND_MASK) == VALUE_UNDEFINED ||
                                   (cell->kind & KIND_MASK) == VALUE_UNSET;
            return PushDeleteResult(sp, locals && undefined);
        }
        if (locals) {
            ContainerStackScope container(locals);
            Array_SetElement(BRObjectBase_FindOrAddVar(locals, id), &value, locals, r.index);
        }
        break;
    }
    case VM_SCOPE_LOCAL_OR_SELF:
        if (isDelete) return PushDeleteResult(sp, false);
        if (Variable_IsGlobalVar(id))
            ok = Variable_Global_Set(id, r.index, &value);
        else
            ok = self && self->SetVariable(id, r.index, &value);
        break;
    case VM_SCOPE_STACKTOP:
        if (isDelete) return PushDeleteResult(sp, false);
        ok = StoreStackTop(frame, r, target, &value);
        break;
    case VM_SCOPE_KEYED:
        ok = StoreKeyed(frame, r, &target, &key, &value, isDelete, &sp);
        if (isDelete) return sp;
        break;
    case VM_SCOPE_ENCLOSING_ARGUMENT: {
        if (isDelete) return PushDeleteResult(sp, false);
        bool outOfScopes = false;
        RValue* cell = VM_EnclosingArgument(frame, id, &outOfScopes);
        if (outOfScopes) {
            VM_ReportError(frame, "Unable to find any instance for argument scope '%d / %d'",
                           (id >> 8) & 0xFF, id & 0xFF);
            return sp;
        }
        if (cell) RValue_Assign(cell, &value);
        break;
    }
    case VM_SCOPE_ARGUMENT: {
        if (isDelete) return PushDeleteResult(sp, false);
        int32_t argument = 0, index = 0;
        if (!VM_ArgumentOf(r, &argument, &index) || argument < 0 || argument >= g_CurrentArgumentCount ||
            !g_CurrentArguments) {
            ok = false;
            break;
        }
        RValue* slot = &g_CurrentArguments[argument];
        // The first function's argument slots are raw copies of values the caller owns.
        if (frame->callDepth == 0 && slot->kind == VALUE_STRING && slot->pString)
            RefString_AddRef(slot->pString);
        Array_SetElement(slot, &value, nullptr, index);
        break;
    }
    case VM_SCOPE_STATIC: {
        if (isDelete) return PushDeleteResult(sp, false);
        if (!frame->code) break;
        BRObjectBase* statics = Code_StaticStructOf(frame->code);
        if (RValue* cell = statics->FindVar(id)) {
            ContainerStackScope container(statics);
            Array_SetElement(cell, &value, statics, r.index);
        } else {
            ok = statics->SetVariable(id, r.index, &value);
        }
        break;
    }
    default:
        if (r.scope >= 0) {
            if (isDelete) return PushDeleteResult(sp, false);
            ok = Variable_SetByTarget(r.scope, id, r.index, &value);
            break;
        }
        VM_ReportError(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.scope,
                       Variable_NameOfId(id));
        return sp;
    }

    if (!ok || g_ArrayIndexFailure.failed) {
        const char* name = Variable_NameOfId(id);
        const char* reason = g_VMServices.readOnlyReason ? g_VMServices.readOnlyReason() : nullptr;
        if (g_ArrayIndexFailure.failed) {
            VM_ReportError(frame,
                           "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                           g_ArrayIndexFailure.index, g_ArrayIndexFailure.length, r.scope, name, id, r.index);
        } else if (reason) {
            VM_ReportError(frame, "Pop :: Execution Error - Variable set failed %s. %s", name, reason);
        } else {
            VM_ReportError(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                           name);
        }
    }
    return sp;
}

VM_HANDLER(VM_PopLocalFast) {
    const uint32_t ref = VM_LoadAs<uint32_t>(operand);
    const int32_t id = static_cast<int32_t>(ref & 0x07FFFFFFu);
    int32_t index = ARRAY_INDEX_WHOLE;
    if (!(ref & 0x80000000u)) {
        index = VM_LoadAs<int32_t>(sp);
        sp += 4;
    }
    if (!(ref & 0x20000000u)) sp += 4; // an instance operand that a local does not use
    RValue value = VM_Load(sp);
    BRObjectBase* locals = frame->locals;
    if (locals && locals->m_slotCount != 0) {
        ContainerStackScope container(locals);
        RValue* cell = BRObjectBase_FindOrAddVar(locals, id);
        Array_SetElement(cell, &value, locals, index);
    }
    RValue_Release(&value);
    return sp + 16;
}

VM_HANDLER(VM_DoPopzOrBreak) {
    if (word >= 0xFF000000u) return VM_DoBreak(word, sp, operand, frame);
    switch (VM_FirstType(word)) {
    case VM_TYPE_VARIABLE: {
        RValue value = VM_Load(sp);
        if (IsUnset(value)) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        RValue_Release(&value);
        return sp + 16;
    }
    case VM_TYPE_STRING:
        if (RefCountedString* record = VM_LoadAs<RefCountedString*>(sp)) RefString_Release(record);
        return sp + 8;
    case VM_TYPE_DOUBLE:
    case VM_TYPE_INT64:
        return sp + 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL:
        return sp + 4;
    default:
        return sp;
    }
}

// --- dup ---------------------------------------------------------------------------------------------

namespace {

uint8_t* Exchange(uint8_t* sp, VMFrame* f, int64_t top, int64_t under) {
    if (sp + top + under > VMFrame_Top(f)) {
        VM_ReportError(f, "DoDup :: Execution Error - the exchange reaches above the top of the stack");
        return sp;
    }
    std::rotate(sp, sp + top, sp + top + under);
    return sp;
}

} // namespace

VM_HANDLER(VM_DoDup) {
    const uint32_t k = (word >> 16) & 0xFF;
    if (word & 0x8000) {
        switch (k) {
        case VM_TYPE_VARIABLE:
            return Exchange(sp, frame, (word & 0x7FF) * 16, ((word >> 11) & 0xF) * 16);
        case VM_TYPE_INT32:
            return Exchange(sp, frame, (word & 0x7FF) * 4, ((word >> 11) & 0xF) * 4);
        case VM_TYPE_SPECIAL:
            return Exchange(sp, frame, ((word >> 11) & 0xF) * 16, (word & 0x7FF) * 16);
        default:
            if (k >= 7) return sp;
            ReportRuntimeError("Argument type %d currently unhandled by DoDup swap mode", k);
            return sp;
        }
    }
    if (k > 6) return sp;
    const int64_t count = (word & 0x7FFF) + 1;
    const int64_t width = k == VM_TYPE_VARIABLE ? 16 : VM_TypeWidth(k);
    const int64_t bytes = count * width;
    if (sp + bytes > VMFrame_Top(frame)) {
        VM_ReportError(frame, "DoDup :: Execution Error - %lld items reach above the top of the stack",
                       static_cast<long long>(count));
        return sp;
    }
    // Room first: the copies may be far larger than the room the loop keeps.
    sp = VM_EnsureStack(sp, frame, bytes);
    uint8_t* copy = sp - bytes;
    memcpy(copy, sp, static_cast<size_t>(bytes));
    if (k == VM_TYPE_VARIABLE) {
        for (int64_t i = 0; i < count; ++i) {
            const RValue source = VM_Load(sp + 16 * i);
            RValue duplicate;
            RValue_CopyInit(&duplicate, &source);
            VM_Store(copy + 16 * i, duplicate);
        }
    } else if (k == VM_TYPE_STRING) {
        for (int64_t i = 0; i < count; ++i) {
            const RefCountedString* source = VM_LoadAs<RefCountedString*>(sp + 8 * i);
            RefCountedString* duplicate =
                source ? RefString_Create(source->text, RefString_Length(source)) : nullptr;
            VM_StoreAs<RefCountedString*>(copy + 8 * i, duplicate);
        }
    }
    return copy;
}
