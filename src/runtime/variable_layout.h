// Fixed layouts of instance variables: the variables an object type's instances make, in a known
// order, so that compiled code finds a variable's cell at a known place after one test.
//
// An object type learns its layout from its instances (VariableLayoutRecord): the first of them to
// make a variable records the ids of the variables it makes, in order, until another instance of
// the type makes its first variable; the record is then interned as the type's layout (equal
// sequences share one layout and its key). That instance and every later one of the type get a
// block of cells in the layout's order (BRLayoutObject, object_base.h): a new own variable whose id
// the layout holds takes its block cell, any other a cell of its own as before. The map's entries
// point into the block, so every other path reads and writes those cells as it always did; the map
// alone says which variables exist and in which order they enumerate.
//
// A block cell the map does not use never holds a real: the accesses of compiled code take a real
// from the block in place without asking the map (txl/vars.h). The block goes with the instance's
// variables, as one memory-manager block (or, when the collector thread releases a text or an
// array of it later, as free cells). Main thread only, but VariableLayout_ReleaseCells and
// VariableLayout_OfKey, which the collector thread calls too (with its pool).
#pragma once

#include <cstdint>

#include "runtime/compiled_code.h"
#include "runtime/object_base.h"

struct GCFreePool;

// The most variables a layout holds; the ones an instance makes after them have cells of their own.
constexpr int32_t VARIABLE_LAYOUT_MAX = 32;
// The most layouts a process makes; the object types that come after them learn none.
constexpr uint32_t VARIABLE_LAYOUT_KEYS = 4096;

struct VariableLayout {
    uint32_t key; // 1 and above, one per distinct sequence
    int32_t count;
    int32_t ids[VARIABLE_LAYOUT_MAX];
};

// The layout of ids[0..count) (count 1 to VARIABLE_LAYOUT_MAX), made on the first request; null
// once VARIABLE_LAYOUT_KEYS are made. Layouts live for the process.
const VariableLayout* VariableLayout_Intern(const int32_t* ids, int32_t count);
// The layout of a key an object carries.
const VariableLayout* VariableLayout_OfKey(uint32_t key);
// Where the layout holds the id, or -1.
int32_t VariableLayout_Position(const VariableLayout* layout, int32_t id);

// What an object type keeps for its instances: the ids recorded so far (recorder: the recording
// instance, compared and never read), then the layout made of them.
struct VariableLayoutRecord {
    const VariableLayout* layout = nullptr;
    const void* recorder = nullptr;
    int32_t count = 0;
    int32_t ids[VARIABLE_LAYOUT_MAX] = {};
};

// A new own variable `id` of the object, absent from its map: its block cell (its contents
// undefined; the caller fills it and enters it into the map), or null when it takes a cell of its
// own. Records the id, and gives an instance its block, as described above.
RValue* VariableLayout_CellFor(BRObjectBase* object, int32_t id);
// Drops the object's block: the variables in it leave the map, their payloads released (through the
// pool when one is given), and the object reads through its map alone from then on. Whoever
// releases, replaces or removes the map's cells calls it first.
void VariableLayout_ReleaseCells(BRLayoutObject* object, GCFreePool* pool);

// Name slots: where the object's layout holds the slot's variable, learned into the slot
// (layoutKey, layoutOffset), or the layout noted as not holding it (layoutMiss). Compiled code asks
// when the object has a layout the slot knows nothing of.
void VariableLayout_LearnSlot(const BRObjectBase* object, const NameSlot& slot);

// Whether the slot may learn something of the object's layout (the object has one the slot has not
// met): then VariableLayout_LearnSlot.
[[gnu::always_inline]] inline bool VariableLayout_SlotMayLearn(const BRObjectBase* object,
                                                               const NameSlot& slot) {
    return object->m_layoutKey != 0 && object->m_layoutKey != slot.layoutMiss &&
           object->m_layoutKey != slot.layoutKey;
}
