// Debug references: records that name a variable of an instance or struct (held through a weak
// reference), an element of an array or a member of a struct that another reference yields. The
// overlay's controls read and write through them; scripts hold one as a "dbgref" ref value whose
// index is the table index.
//
// The table (DbgRefTable) is a growable array of record pointers: a new record takes the first empty
// slot, else the end, the array growing to max(10, count) x 3 / 2 entries. Records live for the run
// (DbgRefTable_Free empties the table at shut-down). A record's name is the label of a control made
// without one. Parents and index references are table indices of records made before, so a chain of
// references always ends. Main thread only.
#pragma once

#include <cstdint>
#include <string>

class BRObjectBase;
class CWeakRef;
struct RValue;

struct DbgRef {
    int32_t parent = -1;         // the reference whose value this one indexes or reads a member of
    int32_t indexReference = -1; // the reference whose value, truncated to int32, is the array index
    CWeakRef* owner = nullptr;   // the instance or struct holding the variable (kept alive elsewhere)
    int32_t variableId = -1;
    int32_t arrayIndex = INT32_MIN; // INT32_MIN (0x80000000): the whole variable
    std::string name;
};

// A root reference: owner's variable, at the index when it is 0 or more (name "<name>@<index>").
int32_t RefCreate(const char* name, BRObjectBase* owner, int32_t variableId, int32_t arrayIndex);
// A root reference indexed by another reference's value (name "<name>@<index reference's name>").
int32_t RefCreateWithIndexRef(const char* name, BRObjectBase* owner, int32_t variableId,
                              int32_t indexReference);
// Element arrayIndex of the parent's array value; INT32_MIN: the parent's value itself.
int32_t RefCreateElement(int32_t parent, int32_t arrayIndex);
// Member variableId (at arrayIndex) of the struct the parent yields; named after the parent.
int32_t RefCreateMember(int32_t parent, int32_t variableId, int32_t arrayIndex);
// Element of the parent's array at the index reference's value.
int32_t RefCreateIndexedByRef(int32_t parent, int32_t indexReference);
// The makers answer -1 when a parent or index reference names no record.

// The record at the index, null when none.
const DbgRef* DbgRef_Get(int32_t index);
int32_t DbgRefTable_Capacity();
int32_t DbgRefTable_Count();
// Empties the table: the records go, their owners' weak references are let go.
void DbgRefTable_Free();

// Reads the value the reference names into out (released first) -> false, out undefined, when the
// owner is gone, a parent's value has the wrong kind or an index is outside its array.
bool DbgRef_Read(int32_t index, RValue* out);
// Writes the value where the reference names -> whether it was written.
bool DbgRef_Write(int32_t index, const RValue* value);
