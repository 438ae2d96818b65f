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
// A block cell is a value cell like any other: when the instance's variables are released (or its
// layout is dropped) the block cells no variable uses go on the free cells too, and the ones in use
// go there when their variables are released, so the block is never freed as one. A block cell the
// map does not use never holds a real: the accesses of compiled code take a real from it in place
// without asking the map (txl/vars.h). Main thread only, but VariableLayout_ReleaseCells, which also
// runs on the collector thread with its pool.
#pragma once

#include <cstdint>

#include "runtime/compiled_code.h"
#include "runtime/object_base.h"

struct GCFreePool;

// The most variables a layout holds; the ones an instance makes after them have cells of their own.
constexpr int32_t VARIABLE_LAYOUT_MAX = 32;

struct VariableLayout {
    uint32_t key; // 1 and above, one per distinct sequence
    int32_t count;
    int32_t ids[VARIABLE_LAYOUT_MAX];
};

// The layout of ids[0..count) (count 1 to VARIABLE_LAYOUT_MAX), made on the first request. Layouts
// live for the process.
const VariableLayout* VariableLayout_Intern(const int32_t* ids, int32_t count);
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
// The layout of a block, from the cell in front of its first.
inline const VariableLayout* VariableLayout_OfBlock(const RValue* cells) {
    const VariableLayout* layout;
    __builtin_memcpy(&layout, cells - 1, sizeof layout);
    return layout;
}
// Drops the object's block: the block cells no variable of its map uses, and the one in front of
// them, go on the free cells (the pool's chain when one is given, else the main list), and the
// object reads through its map alone from then on. Whoever releases, replaces or removes the map's
// cells calls it first.
void VariableLayout_ReleaseCells(BRLayoutObject* object, GCFreePool* pool);

// Name slots: where the object's layout holds the slot's variable, learned into the slot
// (layoutKey, layoutPos), or the layout noted as not holding it (layoutMiss). Compiled code asks
// when the object has a layout the slot knows nothing of.
void VariableLayout_LearnSlot(const BRObjectBase* object, const NameSlot& slot);

// Whether the slot may learn something of the object's layout (the object has one the slot has not
// met): then VariableLayout_LearnSlot.
[[gnu::always_inline]] inline bool VariableLayout_SlotMayLearn(const BRObjectBase* object,
                                                               const NameSlot& slot) {
    return object->m_layoutKey != 0 && object->m_layoutKey != slot.layoutMiss &&
           object->m_layoutKey != slot.layoutKey;
}
