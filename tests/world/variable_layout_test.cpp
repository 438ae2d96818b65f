// Fixed layouts of instance variables: what an object type's instances learn, and compiled code's
// accesses through the layout's cells next to the map's.
#include <string>

#include "runtime/collector_internal.h"
#include "runtime/object_table.h"
#include "runtime/script_exception.h"
#include "runtime/txl/txl.h"
#include "runtime/variable_layout.h"
#include "runtime/variable_map.h"
#include "variable_fixture.h"

namespace {

class VariableLayoutTest : public VariableTest {
protected:
    void SetUp() override {
        VariableTest::SetUp();
        NameSlot* slots[] = {&p, &q, &r, &s, nullptr};
        Variable_BindVariableSlots(slots);
        AddObject(1);
        AddObject(2);
    }

    // The variable's text as compiled code reads it, or the end of the error its read raises.
    static std::string Read(CInstance* instance, const NameSlot& slot) {
        try {
            return txl::String(txl::VarRef(instance, slot).Get()).Text();
        } catch (const BRTXLException& e) {
            const std::string message = e.message();
            return message.substr(message.size() - std::min<size_t>(message.size(), 26));
        }
    }
    // The same read in full by the runtime, through the map.
    static std::string ReadFull(CInstance* instance, const NameSlot& slot) {
        ScopedRValue out;
        try {
            if (Variable_GetValue(instance, slot.id, ARRAY_INDEX_WHOLE, &out, false))
                return txl::String(out).Text();
        } catch (const BRTXLException&) {
        }
        return "not set before reading it.";
    }

    NameSlot p{"lay_p", -1}, q{"lay_q", -1}, r{"lay_r", -1}, s{"lay_s", -1};
};

// The first instance of a type records the order its variables are made in; the next instance
// to make one takes the record as the type's layout, and it and later ones have block cells where
// the layout holds their variables. Compiled code reads and writes the right instance's variable
// whichever layout the slot learned last, whatever the cell holds and whether it is made at all.
TEST_F(VariableLayoutTest, EveryInstanceReadsAndWritesItsOwnVariables) {
    CInstance* first = Make(0, 0, 1);
    txl::VarRef(first, p) = 1;
    txl::VarRef(first, q) = 2;
    txl::VarRef(first, r) = 3;
    CInstance* second = Make(0, 0, 1);
    txl::VarRef(second, q) = 20; // made in another order than the layout's
    txl::VarRef(second, s) = 40; // not in the layout
    txl::VarRef(second, p) = "ten";
    CInstance* third = Make(0, 0, 1); // r alone
    txl::VarRef(third, r) = 300;
    CInstance* other = Make(0, 0, 2); // another type, whose layout is [r, p]
    txl::VarRef(other, r) = -3;
    txl::VarRef(other, p) = -1;
    CInstance* otherSecond = Make(0, 0, 2);
    txl::VarRef(otherSecond, p) = -10;
    txl::VarRef(otherSecond, r) = -30;

    EXPECT_EQ(first->m_layoutKey, 0u) << "the recording instance keeps cells of its own";
    ASSERT_NE(second->m_layoutKey, 0u);
    EXPECT_EQ(third->m_layoutKey, second->m_layoutKey);
    ASSERT_NE(otherSecond->m_layoutKey, 0u);
    EXPECT_NE(otherSecond->m_layoutKey, second->m_layoutKey);
    EXPECT_EQ(VariableLayout_Position(VariableLayout_OfKey(second->m_layoutKey), r.id), 2);
    EXPECT_EQ(VariableLayout_Position(VariableLayout_OfKey(otherSecond->m_layoutKey), r.id), 0);
    EXPECT_EQ(VariableMap_Find(second->m_variables, q.id), second->m_fixedCells + 1)
        << "the map's entry points into the block";

    CInstance* all[] = {first, second, third, other, otherSecond};
    const NameSlot* slots[] = {&p, &q, &r, &s};
    // Rounds of reads and compound assignments, the instances and slots interleaved so that each
    // slot meets the layouts in turn.
    for (int round = 0; round < 3; ++round) {
        for (CInstance* instance : all) {
            for (const NameSlot* slot : slots) {
                EXPECT_EQ(Read(instance, *slot), ReadFull(instance, *slot))
                    << "round " << round << " instance " << instance->id << " " << slot->name;
                txl::VarRef v(instance, *slot);
                try {
                    v += 1;
                } catch (const BRTXLException&) {
                }
            }
        }
    }
    EXPECT_EQ(Read(first, p), "4");
    EXPECT_EQ(Read(second, p), "ten") << "\"ten\" + 1 raised; the text stays";
    EXPECT_EQ(Read(second, q), "23");
    EXPECT_EQ(Read(second, s), "43");
    EXPECT_EQ(Read(third, p), "not set before reading it.");
    EXPECT_EQ(Read(third, r), "303");
    EXPECT_EQ(Read(otherSecond, r), "-27");
    EXPECT_EQ(VariableMap_Find(third->m_variables, p.id), nullptr) << "a failed read makes no variable";

    // A block cell changing kind: text over a number, then a number over the text.
    txl::VarRef(second, q) = "x";
    txl::VarRef(second, q) += "y";
    EXPECT_EQ(ReadFull(second, q), "xy");
    txl::VarRef(second, q) = 5;
    txl::VarRef(second, q) *= 3;
    EXPECT_EQ(ReadFull(second, q), "15");

    // Slots bound again (a new game) forget what they learned for their old ids.
    txl::VarRef(second, p) = 100;
    NameSlot* swapped[] = {&p, nullptr};
    p.id = -1;
    p.name = "lay_q";
    Variable_BindVariableSlots(swapped);
    EXPECT_EQ(Read(second, p), "15");
    txl::VarRef(second, p) += 1;
    EXPECT_EQ(ReadFull(second, q), "16");
}

// An instance's block goes with its variables: on the main thread as one block (no cell of it on
// the free cells), and when the collector thread releases a text of it, as free cells once the text
// is released. An instance copied into drops its block first and takes cells of its own.
TEST_F(VariableLayoutTest, TheBlockGoesWithTheVariablesOnceAndOnlyOnce) {
    CInstance* first = Make(0, 0, 1);
    for (const NameSlot* slot : {&p, &q, &r}) txl::VarRef(first, *slot) = 1;
    CInstance* second = Make(0, 0, 1);
    txl::VarRef(second, p) = 7;
    txl::VarRef(second, s) = "own";
    ASSERT_NE(second->m_fixedCells, nullptr);

    CInstance* copy = Make(0, 0, 1);
    txl::VarRef(copy, q) = 9; // a block of its own, with a cell in use
    ASSERT_NE(copy->m_fixedCells, nullptr);
    const int32_t afterMaking = ValueCell_FreeListCount();
    copy->CopyFrom(second, false);
    EXPECT_EQ(copy->m_fixedCells, nullptr);
    EXPECT_EQ(copy->m_layoutKey, 0u);
    EXPECT_EQ(ValueCell_FreeListCount(), afterMaking - 2) << "no block cell freed; 2 own cells taken";
    EXPECT_EQ(Read(copy, p), "7");
    EXPECT_EQ(Read(copy, s), "own");
    EXPECT_EQ(Read(copy, q), "not set before reading it.");
    txl::VarRef(copy, p) += 1;
    EXPECT_EQ(Read(second, p), "7");

    const int32_t beforeRelease = ValueCell_FreeListCount();
    instances_.erase(instances_.begin() + 1); // second: its block, and s's own cell
    EXPECT_EQ(ValueCell_FreeListCount(), beforeRelease + 1);

    // The collector thread's way: p (a number) and q (a text) in the block, r unused, s its own.
    CInstance* third = Make(0, 0, 1);
    txl::VarRef(third, p) = 1;
    txl::VarRef(third, q) = txl::String(txl::Value(12345));
    txl::VarRef(third, s) = 2;
    ASSERT_NE(third->m_fixedCells, nullptr);
    instances_.back().release();
    ObjectSlotTable_Release(third->m_slot);
    third->m_slot = -1;
    const int32_t beforeThread = ValueCell_FreeListCount();
    BRObjectBase_ReleaseOnThread(third, false, &g_GC.pool);
    GC_ProcessFreeLists();
    EXPECT_EQ(ValueCell_FreeListCount(), beforeThread + 4) << "3 block cells and s's own";
}

} // namespace
