// Fixed layouts of instance variables: what an object type's instances learn, and compiled code's
// accesses through the layout's cells next to the map's.
#include <string>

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
    EXPECT_EQ(VariableLayout_Position(VariableLayout_OfBlock(second->m_fixedCells), r.id), 2);
    EXPECT_EQ(VariableLayout_Position(VariableLayout_OfBlock(otherSecond->m_fixedCells), r.id), 0);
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

// An instance's release puts every cell of its block on the free cells once: the ones its variables
// use with them, the others with the block; an instance copied into drops its block first.
TEST_F(VariableLayoutTest, ReleasedAndCopiedInstancesGiveTheBlockCellsBackOnce) {
    CInstance* first = Make(0, 0, 1);
    for (const NameSlot* slot : {&p, &q, &r}) txl::VarRef(first, *slot) = 1;
    CInstance* second = Make(0, 0, 1);
    txl::VarRef(second, p) = 7;
    txl::VarRef(second, s) = "own";
    ASSERT_NE(second->m_fixedCells, nullptr);

    CInstance* copy = Make(0, 0, 1);
    txl::VarRef(copy, q) = 9; // a block of its own, with a block cell in use
    ASSERT_NE(copy->m_fixedCells, nullptr);
    const int32_t afterMaking = ValueCell_FreeListCount();
    copy->CopyFrom(second, false);
    EXPECT_EQ(copy->m_fixedCells, nullptr);
    EXPECT_EQ(copy->m_layoutKey, 0u);
    EXPECT_EQ(ValueCell_FreeListCount(), afterMaking + 4 - 2) << "4 block cells back, 2 own cells taken";
    EXPECT_EQ(Read(copy, p), "7");
    EXPECT_EQ(Read(copy, s), "own");
    EXPECT_EQ(Read(copy, q), "not set before reading it.");
    txl::VarRef(copy, p) += 1;
    EXPECT_EQ(Read(second, p), "7");

    const int32_t beforeRelease = ValueCell_FreeListCount();
    instances_.erase(instances_.begin() + 1); // second: 4 block cells (1 in use) and 1 own cell
    EXPECT_EQ(ValueCell_FreeListCount(), beforeRelease + 5);
}

} // namespace
