// The instance iterator: the candidates each kind of target yields, in order (the family list,
// then the changed-object list, the instances activated in this step, the deactivated list on
// request), the candidates it leaves to the callers to skip, and instances made during a walk.
#include <vector>

#include "runtime/calls_fixture.h"
#include "runtime/instance_iterator.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

using Objects = std::vector<BRObjectBase*>;

class InstanceIteratorTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        // 1 <- 2 (2 is a child of 1); 3 stands apart; 4 has no instances.
        for (int32_t index : {1, 2, 3, 4}) Object_Insert(new CObjectType(index));
        Object_FindByIndex(2)->m_pParent = Object_FindByIndex(1);
        Object_FindByIndex(2)->m_parentIndex = 1;
        CurrentRoom = &room_;
        Room_SetLastInstanceId(100000);
    }
    void TearDown() override {
        CurrentRoom = &room_;
        for (CInstance* i : instances_) {
            Room_UnlinkInstance(i);
            Instance_RemoveFromIdMap(i);
            delete i;
        }
        Runner_ClearInstanceSets();
        Object_FreeAll();
        CurrentRoom = nullptr;
        CallsTest::TearDown();
    }
    CInstance* Make(int32_t object) {
        auto* i = new CInstance(0, 0, Room_NextInstanceId(), object, true);
        Room_AddInstance(i);
        Instance_AddToIdMap(i);
        instances_.push_back(i);
        return i;
    }
    // Every candidate of a target, in order.
    static Objects Walk(int32_t target, bool includeDeactivated = false, BRObjectBase* self = nullptr,
                        BRObjectBase* other = nullptr) {
        Objects seen;
        InstanceIterator it;
        InstanceIterator_Init(&it, target, self, other, includeDeactivated);
        while (BRObjectBase* candidate = InstanceIterator_Current(&it)) {
            EXPECT_EQ(InstanceIterator_Current(&it), candidate) << "Current gives the same candidate again";
            InstanceIterator_Advance(&it);
            seen.push_back(candidate);
            if (seen.size() > 100) break;
        }
        return seen;
    }

    CRoom room_;
    std::vector<CInstance*> instances_;
};

TEST_F(InstanceIteratorTest, SingleTargetsAndTargetsThatYieldNothing) {
    CInstance* a = Make(1);
    BRObjectBase* self = JS_NewObject();
    BRObjectBase* other = a;
    EXPECT_EQ(Walk(-1, false, self, other), Objects{self});
    EXPECT_EQ(Walk(-2, false, self, other), Objects{other});
    EXPECT_EQ(Walk(-5, false, self, other), Objects{g_pGlobal});
    EXPECT_EQ(Walk(-1, false, nullptr, other), Objects{}); // no self: nothing

    EXPECT_EQ(Walk(-4), Objects{});                        // noone
    EXPECT_EQ(Walk(-7), Objects{});                        // another negative: no such type
    EXPECT_EQ(Walk(77), Objects{});                        // an object index without a type
    EXPECT_EQ(Walk(a->id), Objects{a});                    // an instance id
    EXPECT_EQ(Walk(Room_LastInstanceId() + 1), Objects{}); // above the last id handed out
    a->m_Instflags |= INSTFLAG_MARKED;
    EXPECT_EQ(Walk(a->id), Objects{a}) << "the caller skips a marked instance, not the iterator";
}

TEST_F(InstanceIteratorTest, AllIsTheActiveListWithMarkedAndDeactivatedInstances) {
    CInstance* a = Make(1);
    CInstance* b = Make(3);
    CInstance* c = Make(2);
    b->m_Instflags |= INSTFLAG_MARKED;
    c->Deactivate(); // flagged; it stays in the active list until the lists change
    EXPECT_EQ(Walk(-3), (Objects{a, b, c}));

    Runner_ApplyDeferredChanges(); // c moves to the deactivated list
    EXPECT_EQ(Walk(-3), (Objects{a, b}));
    EXPECT_EQ(Walk(-3, true), (Objects{a, b})) << "all never walks the deactivated list";

    CurrentRoom = nullptr;
    EXPECT_EQ(Walk(-3), Objects{});
    EXPECT_EQ(Walk(1, true), (Objects{a})) << "no room: the family list only";
}

TEST_F(InstanceIteratorTest, AnObjectTargetWalksFamilyChangedActivatedAndDeactivated) {
    CInstance* a = Make(1);
    CInstance* b = Make(2); // a child of 1: on 1's family list, in creation order
    CInstance* c = Make(3);
    CInstance* d = Make(1);
    CInstance* e = Make(2);
    CInstance* f = Make(1);
    CInstance* g = Make(4);
    for (CInstance* i : {d, e, f, g}) i->Deactivate();
    Runner_ApplyDeferredChanges(); // d, e, f, g in the deactivated list, off their objects' lists

    c->ChangeObject(2); // c now descends from 1: a changed-object entry until the lists change
    e->Activate();      // activated in this step: pending, still in the deactivated list
    EXPECT_EQ(Walk(1), (Objects{a, b, c, e}));
    EXPECT_EQ(Walk(1, true), (Objects{a, b, c, e, d, e, f})) << "then the deactivated list in order";
    EXPECT_EQ(Walk(2), (Objects{b, c, e}));
    EXPECT_EQ(Walk(3), (Objects{c})) << "c stays on 3's family list until the lists change";

    // An object whose family list is empty still yields its changed and just-activated instances.
    a->ChangeObject(4);
    g->Activate();
    ASSERT_EQ(Object_FindByIndex(4)->m_familyInstances.first, nullptr);
    EXPECT_EQ(Walk(4), (Objects{a, g}));
    EXPECT_EQ(Walk(4, true), (Objects{a, g, g}));

    // Once the lists change, the walk is the family lists again.
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(Walk(4), (Objects{g, a}));
    EXPECT_EQ(Walk(1, true), (Objects{b, e, c, d, f}));
}

TEST_F(InstanceIteratorTest, InstancesMadeDuringAWalkAreReached) {
    Make(1);
    Make(2);
    for (int32_t target : {1, -3}) {
        InstanceIterator it;
        InstanceIterator_Init(&it, target, nullptr, nullptr, false);
        int visited = 0;
        bool made = false;
        while (BRObjectBase* candidate = InstanceIterator_Current(&it)) {
            InstanceIterator_Advance(&it);
            ++visited;
            if (!made) {
                made = true;
                Make(2);
            }
            ASSERT_NE(candidate, nullptr);
            ASSERT_LT(visited, 10);
        }
        EXPECT_EQ(visited, target == 1 ? 3 : 4) << target;
    }
}

TEST_F(InstanceIteratorTest, CallersTakeTheFirstAcceptedCandidate) {
    CInstance* a = Make(1);
    CInstance* b = Make(1);
    CInstance* c = Make(1);
    a->m_Instflags |= INSTFLAG_MARKED;
    b->m_Instflags |= INSTFLAG_ROLLBACK_DESTROYED;
    BRObjectBase* self = JS_NewObject();
    struct Case {
        int32_t target;
        BRObjectBase* expected;
    };
    for (const Case& k : {Case{1, c}, Case{-3, c}, Case{a->id, nullptr}, Case{c->id, c}, Case{-1, self},
                          Case{-5, g_pGlobal}}) {
        InstanceIterator it;
        InstanceIterator_Init(&it, k.target, self, nullptr, false);
        EXPECT_EQ(InstanceIterator_FirstAccepted(&it), k.expected) << k.target;
    }
    c->Deactivate();
    RValue result;
    RValue_InitUndefined(&result);
    RValue target = Number(1);
    F_GetInstance(result, self, nullptr, 1, &target);
    EXPECT_EQ(result.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_EQ(result.pObj, nullptr) << "@@GetInstance@@ finds no accepted instance";
    RValue_Release(&result);
}

} // namespace
