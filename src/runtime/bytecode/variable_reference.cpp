// Decoding variable references, and the objects and names the push and pop handlers share.
#include "runtime/bytecode/variable_reference.h"

#include "runtime/array.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/code_entry.h"
#include "runtime/conversions.h"
#include "runtime/object_base.h"
#include "runtime/variable_access.h"

uint8_t* VM_DecodeReference(uint32_t word, const uint8_t* operand, uint8_t* sp, VMVariableReference* r) {
    if (!(word & VM_WORD_HAS_OPERAND)) {
        *r = {-1, VM_Low16(word), ARRAY_INDEX_WHOLE, false, false};
        return sp;
    }
    const uint32_t ref = VM_LoadAs<uint32_t>(operand);
    r->id = static_cast<int32_t>(ref & 0x07FFFFFFu);
    r->write = (ref & 0x10000000u) != 0;
    const bool noIndex = (ref & 0x80000000u) != 0;
    r->extra = noIndex && r->write;
    r->index = ARRAY_INDEX_WHOLE;
    if (!noIndex || r->extra) {
        r->index = VM_LoadAs<int32_t>(sp);
        sp += 4;
    }
    if (ref & 0x20000000u) {
        r->scope = VM_Low16(word);
    } else {
        r->scope = VM_LoadAs<int32_t>(sp);
        sp += 4;
    }
    if (ref & 0x40000000u) r->scope += 100000;
    return sp;
}

BRObjectBase* VM_FirstInstance(int32_t target, const VMFrame* frame) {
    if (!g_VMServices.firstInstance) return nullptr;
    return g_VMServices.firstInstance(target, frame->self, frame->other);
}

const char* VM_ObjectName(int32_t objectIndex) {
    return g_VMServices.objectName ? g_VMServices.objectName(objectIndex) : "<undefined>";
}

int32_t VM_ShownScope(int32_t scope, const VMFrame* frame) {
    if (scope != VM_SCOPE_SELF || !frame->self || frame->self->m_objectKind != OBJECT_KIND_INSTANCE)
        return scope;
    RValue self;
    RValue_InitObject(&self, frame->self);
    self.flags = 0;
    return RValue_ToInt32(&self); // an instance converts to its id
}

const char* VM_OwnerName(const VMFrame* frame, int32_t scope, int32_t id) {
    return Variable_OwnerName(frame->self, frame->other, scope, id);
}

bool VM_ArgumentOf(const VMVariableReference& r, int32_t* argument, int32_t* index) {
    const int32_t boundary = BuiltinVariable_InstanceCount;
    if (r.id == boundary + 1) { // argument[i]
        *argument = r.index;
        *index = ARRAY_INDEX_WHOLE;
        return true;
    }
    if (r.id >= boundary + 2 && r.id <= boundary + 17) { // argument0 .. argument15
        *argument = r.id - (boundary + 2);
        *index = r.index;
        return true;
    }
    return false;
}

RValue* VM_EnclosingArgument(const VMFrame* frame, int32_t id, bool* outOfScopes) {
    *outOfScopes = false;
    const int32_t steps = (id >> 8) & 0xFF;
    const int32_t n = id & 0xFF;
    if (steps == 0)
        return n < g_CurrentArgumentCount && g_CurrentArguments ? &g_CurrentArguments[n] : nullptr;
    BRObjectBase* scope = frame->locals;
    for (int32_t i = 0; i < steps && scope; ++i) scope = scope->m_prototype;
    if (!scope) {
        *outOfScopes = true;
        return nullptr;
    }
    // Variable 0 of the scope holds its Arguments object, whose variable 1 holds the elements.
    RValue* arguments = scope->FindVar(0);
    if (!arguments || (arguments->kind & KIND_MASK) != VALUE_OBJECT || !arguments->pObj) return nullptr;
    RValue* elements = arguments->pObj->FindVar(1);
    if (!elements || (elements->kind & KIND_MASK) != VALUE_OBJECT || !elements->pObj) return nullptr;
    return elements->pObj->FindVar(n);
}

BRObjectBase* VM_ObjectOfValue(const RValue& value) {
    const uint32_t kind = value.kind & KIND_MASK;
    if (kind == VALUE_OBJECT) return value.pObj;
    if (kind == VALUE_PTR) return static_cast<BRObjectBase*>(value.ptr);
    return nullptr;
}
