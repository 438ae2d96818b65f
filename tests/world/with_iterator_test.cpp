#include <vector>

#include "runtime/array.h"
#include "runtime/calls_fixture.h"
#include "runtime/with_iterator.h"
#include "world/deferred_changes.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

// --- with statements -------------------------------------------------------------------------------------

class WithTest : public CallsTest {
protected:
    void SetUp() override {
        CallsTest::SetUp();
        Object_Insert(new CObjectType(1));
        Object_Insert(new CObjectType(2));
        Object_FindByIndex(2)->m_pParent = Object_FindByIndex(1);
        Object_FindByIndex(2)->m_parentIndex = 1;
        CurrentRoom = &room_;
    }
    void TearDown() override {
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
        auto* i = new CInstance(0, 0, 100001 + static_cast<int32_t>(instances_.size()), object, true);
        i->m_Instflags |= INSTFLAG_CREATE_STARTED;
        Room_AddInstance(i);
        Instance_AddToIdMap(i);
        instances_.push_back(i);
        return i;
    }
    // The selves a with statement over target visits, and the other it sees.
    std::vector<BRObjectBase*> Visit(const RValue& target, BRObjectBase* self, BRObjectBase* other,
                                     BRObjectBase** seenOther = nullptr) {
        std::vector<BRObjectBase*> seen;
        WithIterator it;
        if (WithIterator_Begin(&it, &self, &other, &target) > 0) {
            do {
                seen.push_back(self);
                if (seenOther) *seenOther = other;
            } while (WithIterator_Next(&it, &self));
        }
        BRObjectBase* before = it.savedSelf;
        WithIterator_End(&it, &self, &other);
        EXPECT_EQ(self, before);
        return seen;
    }
    CRoom room_;
    std::vector<CInstance*> instances_;
};

TEST_F(WithTest, VisitsFromTheLastCollectedToTheFirst) {
    CInstance* a = Make(1);
    CInstance* b = Make(2); // a child of object 1
    CInstance* c = Make(1);
    CInstance* d = Make(2);
    BRObjectBase* caller = JS_NewObject();
    BRObjectBase* callerOther = JS_NewObject();
    BRObjectBase* other = nullptr;
    EXPECT_EQ(Visit(Number(-3), caller, callerOther, &other), (std::vector<BRObjectBase*>{d, c, b, a}));
    EXPECT_EQ(other, caller);
    EXPECT_EQ(Visit(Number(1), caller, callerOther), (std::vector<BRObjectBase*>{d, c, b, a}));
    EXPECT_EQ(Visit(Number(2), caller, callerOther), (std::vector<BRObjectBase*>{d, b}));

    // Inactive instances are left out; a changed instance met again keeps its last place.
    c->m_Instflags |= INSTFLAG_DEACTIVATED;
    Runner_AddChangedInstance(b);
    EXPECT_EQ(Visit(Number(1), caller, callerOther), (std::vector<BRObjectBase*>{b, d, a}));
}

TEST_F(WithTest, SingleTargetsAndNothing) {
    CInstance* a = Make(1);
    BRObjectBase* caller = JS_NewObject();
    BRObjectBase* callerOther = JS_NewObject();
    BRObjectBase* other = nullptr;
    EXPECT_EQ(Visit(Number(-1), caller, callerOther, &other), std::vector<BRObjectBase*>{caller});
    EXPECT_EQ(other, caller);
    EXPECT_EQ(Visit(Number(-2), caller, callerOther, &other), std::vector<BRObjectBase*>{callerOther});
    EXPECT_EQ(other, caller);
    EXPECT_EQ(Visit(Number(a->id), caller, callerOther), std::vector<BRObjectBase*>{a});
    BRObjectBase* s = JS_NewObject();
    EXPECT_EQ(Visit(ObjectValue(s), caller, callerOther, &other), std::vector<BRObjectBase*>{s});
    EXPECT_EQ(other, caller);
    for (double none : {-4.0, -9.0, -5.0, -8.0, 7.0, 100050.0}) {
        EXPECT_TRUE(Visit(Number(none), caller, callerOther).empty()) << none;
    }
    EXPECT_TRUE(Visit(Undefined(), caller, callerOther).empty());
    WithIterator it;
    BRObjectBase* self = caller;
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &static_cast<const RValue&>(Undefined())), -1);
    CurrentRoom = nullptr;
    EXPECT_EQ(WithIterator_Begin(&it, &self, &other, &static_cast<const RValue&>(Number(-3))), -1)
        << "no room";
    WithIterator_End(&it, &self, &other);
    RValue array;
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    array.pArray = Array_Create();
    EXPECT_EQ(ErrorOf([&] { Visit(array, caller, callerOther); }), "invalid with reference");
    RValue_Release(&array);
}

} // namespace
