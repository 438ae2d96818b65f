#include "runtime/txl/script.h"
#include "runtime/builtin_variables.h"

#include <memory>

#include "base/memory_manager.h"
#include "runtime/call_operations.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/global_object.h"
#include "runtime/internal_functions.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/script_ref.h"
#include "runtime/text_form.h"
#include "runtime/variable_access.h"
#include "runtime/variable_names.h"

namespace txl {

// --- variables -------------------------------------------------------------------------------------

const RValue* ReadableSlotCellMissed(BRObjectBase* object, const NameSlot& slot) {
    LearnSlotLayout(object, slot);
    return Variable_ReadableCell(object, slot.id, &slot.lastIndex);
}

RValue* WritableSlotCellMissed(BRObjectBase* object, const NameSlot& slot) {
    LearnSlotLayout(object, slot);
    return Variable_WritableCell(object, slot.id, &slot.lastIndex);
}

namespace {

// ReadVariable's report of a read that gave nothing -> undefined.
[[gnu::noinline]] Value ReadFailed(BRObjectBase* object, int32_t id, int32_t index) {
    if (g_ArrayIndexFailure.failed) {
        ArrayIndexFailure_Report();
        return Value();
    }
    ReportRuntimeError("Variable %s.%s(%d, %d) not set before reading it.",
                       Variable_OwnerName(object, nullptr, TARGET_SELF, id), Variable_NameOfId(id), id,
                       index);
    return Value();
}

} // namespace

Value ReadVariable(BRObjectBase* object, int32_t id, int32_t index) {
    Value out;
    Variable_ClearLookupFlags();
    if (object && Variable_GetValue(object, id, index, &out, false) && out.kind != VALUE_UNSET) return out;
    return ReadFailed(object, id, index);
}

// Variable_GetValue's branch for an instance's built-in variable, as ReadVariable takes it.
// One named result on every path: the getter writes straight into the caller's value, which is
// then never copied word by word after the getter's narrower stores.
Value ReadBuiltin(BRObjectBase* instance, int32_t id) {
    Value out;
    Variable_ClearLookupFlags();
    const BuiltinVariableEntry& row = g_BuiltinVariables[id];
    if (!row.getter || !row.getter(instance, ARRAY_INDEX_WHOLE, &out) || out.kind == VALUE_UNSET)
        out = ReadFailed(instance, id, ARRAY_INDEX_WHOLE);
    return out;
}

void WriteVariable(BRObjectBase* object, int32_t id, int32_t index, const RValue& value) {
    if (!object) {
        ReportRuntimeError("Unable to set variable %s: no instance or struct", Variable_NameOfId(id));
        return;
    }
    object->SetVariable(id, index, &value);
}

Value ReadGlobal(int32_t id, int32_t index) {
    Value out;
    Variable_ClearLookupFlags();
    // A global built-in (event_type, room, async_load...) reads through its getter.
    if (BuiltinVariable_IsGlobal(id) && BuiltinVariable_Get(nullptr, id, index, &out)) return out;
    if (Variable_Global_Get(id, index, &out, false) && out.kind != VALUE_UNSET) return out;
    if (g_ArrayIndexFailure.failed) {
        ArrayIndexFailure_Report();
        return Value();
    }
    ReportRuntimeError("global variable name '%s' index (%d) not set before reading it.",
                       Variable_NameOfId(id), id);
    return Value();
}

void WriteGlobal(int32_t id, int32_t index, const RValue& value) {
    if (BuiltinVariable_IsGlobal(id)) {
        BuiltinVariable_Set(nullptr, id, index, &value);
        return;
    }
    Variable_Global_Set(id, index, &value);
}

void WriteGlobalSlot(const NameSlot& slot, int32_t index, const RValue& value) {
    // Variable_Global_Set's store of a whole value into a cell that holds one (no property object):
    // the slot's hint finds the cell, which keeps its property flags, and an array or struct is
    // stored with the global object on the container stack for the write barrier.
    BRObjectBase* global = g_pGlobal;
    if (index == ARRAY_INDEX_WHOLE && global && global->m_slotCount != 0 &&
        !BuiltinVariable_IsGlobal(slot.id)) {
        RValue* cell = Variable_WritableCell(global, slot.id, &slot.lastIndex);
        BRObjectBase_OpenVariables(global); // stored below without Variable_StoreInCell
        if (cell && (cell->kind & KIND_MASK) != VALUE_UNSET) {
            if (cell->kind == VALUE_OBJECT && value.kind == VALUE_OBJECT && cell != &value) {
                // A struct over a struct: nothing to release, the kind and flags stay; the store
                // runs the barrier with the global object as container.
                cell->pObj = value.pObj;
                if (value.pObj) GC_WriteBarrier(global, value.pObj);
                return;
            }
            const uint32_t flags = cell->flags;
            if (value.kind == VALUE_ARRAY || value.kind == VALUE_OBJECT) {
                ContainerStackScope scope(global);
                RValue_Assign(cell, &value);
            } else {
                RValue_Assign(cell, &value);
            }
            cell->flags = flags;
            return;
        }
    }
    WriteGlobal(slot.id, index, value);
}

Value ReadMember(const RValue& holder, int32_t id, int32_t index) {
    Value out;
    Variable_ClearLookupFlags();
    RValue_GetMember(&holder, id, index, &out, false);
    if (out.kind == VALUE_UNSET) {
        ReportRuntimeError("Variable %s.%s(%d, %d) not set before reading it.",
                           holder.kind == VALUE_OBJECT
                               ? Variable_OwnerName(holder.pObj, nullptr, TARGET_SELF, id)
                               : "<unknown_object>",
                           Variable_NameOfId(id), id, index);
        return Value();
    }
    return out;
}

void WriteMember(const RValue& holder, int32_t id, int32_t index, const RValue& value) {
    RValue_SetMember(&holder, id, index, &value);
}

Value ReadElement(const RValue& array, int32_t index) {
    Value out;
    ArrayIndexFailure_Clear();
    // A read never changes the array value (write is false).
    if (!Array_IndexValue(&out, const_cast<RValue*>(&array), nullptr, index, false, false))
        ArrayIndexFailure_Report();
    return out;
}

void StoreElement(RValue& target, int32_t index, const RValue& value) {
    Array_SetElement(&target, &value, nullptr, index);
}

void StoreElementBits(RValue& target, int32_t index, RValue bits) {
    Array_SetElement(&target, &bits, nullptr, index);
}

int32_t Length(const RValue& array) {
    return array.kind == VALUE_ARRAY && array.pArray ? array.pArray->length : 0;
}

// --- calls -------------------------------------------------------------------------------------------

namespace {

// Pointers to the call's values, as the compiled and built-in call paths take them; on the stack
// for the usual counts.
struct Pointers {
    explicit Pointers(int32_t count, Value* values)
        : heap(count > kInline ? std::make_unique<RValue*[]>(static_cast<size_t>(count)) : nullptr),
          data_(heap ? heap.get() : inline_) {
        for (int32_t i = 0; i < count; ++i) data_[i] = &values[i];
    }
    RValue** data() { return data_; }

private:
    static constexpr int32_t kInline = 16;
    RValue* inline_[kInline];
    std::unique_ptr<RValue*[]> heap;
    RValue** data_;
};

} // namespace

Value Script::CallById(const NameSlot& function, int32_t argc, Value* values) {
    Value result;
    const int32_t id = function.id;
    Pointers p(argc, values);
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE) {
        Builtin_CallByIndex(self, other, result, argc, id, p.data());
    } else if (id >= FUNCTION_ID_EXTENSION_BASE) {
        Extension_CallByIndex(self, other, result, argc, id, p.data());
    } else if (id >= FUNCTION_ID_SCRIPT_BASE) {
        Value number(static_cast<double>(id));
        Method_Call(self, other, result, argc, number, p.data());
    } else {
        ReportRuntimeError("Unable to find function %s", function.name ? function.name : "<unknown>");
    }
    return result;
}

Value Script::CallCompiled(CompiledScriptFunction script, int32_t declared, int32_t argc, Value* values) {
    Pointers p(argc, values);
    ArgumentVector vector;
    ArgumentVector_Init(&vector, argc, declared, p.data());
    struct FreeVector {
        ArgumentVector* v;
        ~FreeVector() { ArgumentVector_Free(v); }
    } freeVector{&vector};
    Value result;
    script(self, other, result, vector.count, vector.pointers);
    return result;
}

Value Script::CallValue(const RValue& callable, int32_t argc, Value* values) {
    Pointers p(argc, values);
    Value result;
    Method_Call(self, other, result, argc, callable, p.data());
    return result;
}

Value Script::NewObject(int32_t argc, Value* values) {
    Value result;
    F_NewTXLObject(result, self, other, argc, values);
    return result;
}

Value Script::SelfValue() const {
    return ObjectValue(self);
}
Value Script::OtherValue() const {
    return ObjectValue(other);
}

Value MethodOn(CompiledScriptFunction script, BRObjectBase* self) {
    Value result;
    Method_Create(&result, script, self);
    return result;
}

Value ObjectValue(BRObjectBase* object) {
    Value v;
    if (object) RValue_InitObject(&v, object);
    return v;
}

// --- literals ----------------------------------------------------------------------------------------

Value Struct(std::initializer_list<Field> fields) {
    Value result;
    constexpr size_t kBatch = 16;
    if (fields.size() - 1 < kBatch) { // one batch: the struct is made and filled in one call
        int32_t ids[kBatch];
        const RValue* values[kBatch];
        const Field* field = fields.begin();
        const int32_t count = static_cast<int32_t>(fields.size());
        for (int32_t i = 0; i < count; ++i) {
            ids[i] = field[i].slot.id;
            values[i] = &field[i].value;
        }
        RValue_InitObject(&result, BRObjectBase_NewLiteral(count, ids, values));
        return result;
    }
    RValue_InitObject(&result, JS_NewObject());
    int32_t ids[kBatch];
    const RValue* values[kBatch];
    // Batches of fields: a name given twice within one batch or across two is written twice in
    // order either way (the second batch finds the struct with variables and writes in full).
    const Field* field = fields.begin();
    while (field != fields.end()) {
        int32_t count = 0;
        for (; field != fields.end() && count < static_cast<int32_t>(kBatch); ++field, ++count) {
            ids[count] = field->slot.id;
            values[count] = &field->value;
        }
        BRObjectBase_SetLiteralFields(result.pObj, count, ids, values);
    }
    return result;
}

Value Array(std::initializer_list<Value> elements) {
    Value result;
    RValue_NewArrayLiteralFrom(&result, GCContainer_Top(), static_cast<int32_t>(elements.size()),
                               elements.begin());
    return result;
}

Value String(const RValue& value) {
    if (value.kind == VALUE_STRING) return Value(value);
    Value result;
    if (value.kind == VALUE_REAL) { // the common case, without the growable area
        char text[REAL_TEXT_SIZE];
        const int length = Real_ToText(value.val, text);
        RValue_SetStringLength(&result, text, static_cast<uint32_t>(length));
        return result;
    }
    char* text = RValue_TextForm(&value);
    RValue_SetString(&result, text);
    MemMgr_Free(text);
    return result;
}

void Throw(const RValue& value) {
    throw BRTXLException(value);
}

} // namespace txl
