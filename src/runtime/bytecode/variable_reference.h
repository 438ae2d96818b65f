// The variable-reference operand of push, pop, push.l, push.g and push.b, and what the push and
// pop handlers share about the objects a scope designates.
//
// Operand (32 bits): bits 0-26 the variable id; bit 28 index for writing (the access gives a
// reference to the array element and makes the variable an array when needed); bit 29 the scope is
// the word's low 16 bits, else an int32 scope lies on the stack; bit 30 adds 100000 to the scope;
// bit 31 no array index, else an int32 index lies on top of the stack (bits 31 and 28 together:
// an index lies there as well). Stack order: the index on top, then the scope.
#pragma once

#include <cstdint>

#include "runtime/bytecode/handlers.h"

class BRObjectBase;

// Scopes of a variable access.
enum VMScope : int32_t {
    VM_SCOPE_SELF = -1,
    VM_SCOPE_OTHER = -2,
    VM_SCOPE_ALL = -3,
    VM_SCOPE_NOONE = -4,
    VM_SCOPE_GLOBAL = -5,
    VM_SCOPE_BUILTIN = -6,
    VM_SCOPE_LOCAL = -7,
    VM_SCOPE_LOCAL_OR_SELF = -8,
    VM_SCOPE_STACKTOP = -9,
    VM_SCOPE_KEYED = -10,
    VM_SCOPE_ENCLOSING_ARGUMENT = -13,
    VM_SCOPE_NEVER = -14,
    VM_SCOPE_ARGUMENT = -15,
    VM_SCOPE_STATIC = -16,
};

struct VMVariableReference {
    int32_t id; // -1 for pushv and popv
    int32_t scope;
    int32_t index; // ARRAY_INDEX_WHOLE when none
    bool write;    // bit 28
    bool extra;    // bits 31 and 28: the index was given for writing as well
};

// Decodes the operand (or, without one, the word's scope with id -1 and no index), taking the
// index and the scope off the stack as the bits say -> the new stack position.
uint8_t* VM_DecodeReference(uint32_t word, const uint8_t* operand, uint8_t* sp, VMVariableReference* r);

// The first live instance of a target number (the instance iterator's first target), or null.
BRObjectBase* VM_FirstInstance(int32_t target, const VMFrame* frame);
// The object index's name for reports ("<undefined>" when no object type has it).
const char* VM_ObjectName(int32_t objectIndex);
// The scope a "Variable Get" report names: -1 becomes self's instance id.
int32_t VM_ShownScope(int32_t scope, const VMFrame* frame);
// The name of what an access was made on, for the "not set" and "cannot be resolved" reports.
const char* VM_OwnerName(const VMFrame* frame, int32_t scope, int32_t id);
// The argument number and the element index of a scope -15 access, -> false for ids that name no
// argument variable (below `argument` and past `argument15`).
bool VM_ArgumentOf(const VMVariableReference& r, int32_t* argument, int32_t* index);
// The cell a scope -13 access names: the current arguments, or the Arguments object of an
// enclosing scope; null (and *outOfScopes) when the chain of scopes ends first.
RValue* VM_EnclosingArgument(const VMFrame* frame, int32_t id, bool* outOfScopes);
// A value's object for a stack-top access: a pointer or struct value's object.
BRObjectBase* VM_ObjectOfValue(const RValue& value);
