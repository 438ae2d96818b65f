// The sequence element built-ins through the built-in table: placement with its changed-mask bits
// and the warning, the running instance's play state (head position, direction, speed, pause and
// play with the rewinds), making elements by name, struct and index with both texts, destroying
// them in the current and in a stored room, and the existence tests.
#include <cmath>

#include "layer_builtin_fixture.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "world/room_table.h"

namespace {

using txl::Value;

class SequenceElementTest : public LayerBuiltinTest {
protected:
    void SetUp() override {
        LayerBuiltinTest::SetUp();
        layer_ = Layer_CreateLayer(room_, 0, "seq", LAYER_KIND_ROOM);
        sequence_ = SequenceManager::CreateSequence();
        sequence_->SetName("seq_walk");
        sequence_->m_length = 60;
    }
    // A sequence element of the sequence on the layer, started in the current room.
    LayerSequenceElement* Playing(int32_t sequence = 0) {
        auto* e = Add<LayerSequenceElement>(layer_);
        e->seq_id = sequence;
        Layer_InitElementRuntime(room_, layer_, e);
        EXPECT_GE(e->instance, 0);
        return e;
    }
    static CSequenceInstance* InstanceOf(const LayerSequenceElement* e) {
        return SequenceManager::GetInstance(e->instance);
    }

    RoomLayer* layer_ = nullptr;
    CSequence* sequence_ = nullptr;
};

TEST_F(SequenceElementTest, PlacementSettersStoreTheValueAndSetTheirGroupsBit) {
    struct Case {
        const char* setter;
        const char* getter; // null: no getter
        double value;
        uint64_t bit;
    } cases[] = {
        {"layer_sequence_x", "layer_sequence_get_x", 10, 0x4000},
        {"layer_sequence_y", "layer_sequence_get_y", -20, 0x4000},
        {"layer_sequence_xscale", "layer_sequence_get_xscale", 2, 0x8000},
        {"layer_sequence_yscale", "layer_sequence_get_yscale", 3, 0x8000},
        {"layer_sequence_angle", "layer_sequence_get_angle", 45, 0x100},
        {"layer_sequence_alpha", nullptr, 2, 0x400},
        {"layer_sequence_blend", nullptr, 0x00FF00, 0x400},
    };
    for (const Case& c : cases) {
        LayerSequenceElement* e = Playing();
        const Outcome out = Call(c.setter, {e->id, c.value});
        EXPECT_EQ(out.result.Real(), -1);
        EXPECT_EQ(out.output, "");
        EXPECT_EQ(e->changedMask, c.bit) << c.setter;
        if (c.getter) {
            EXPECT_EQ(Call(c.getter, {e->id}).result.Real(), c.value) << c.getter;
            EXPECT_EQ(Call(c.getter, {4242}).result.Real(), -1) << c.getter;
        }
    }
    LayerSequenceElement* e = Playing();
    Call("layer_sequence_alpha", {e->id, 2});
    Call("layer_sequence_blend", {e->id, -1});
    EXPECT_EQ(e->image_alpha, 2.0f) << "not clamped";
    EXPECT_EQ(e->image_blend, 0xFFFFFFFFu) << "stored whole";
    Call("layer_sequence_speedscale", {e->id, 3});
    EXPECT_EQ(e->changedMask, 0x400u) << "the speed scale is the instance's alone";
    EXPECT_EQ(e->image_speed, 1.0f);
    EXPECT_EQ(InstanceOf(e)->m_speedScale, 3.0f);
}

TEST_F(SequenceElementTest, SettersWarnOfAnythingButASequenceElementAndChangeNothing) {
    auto* background = Add<LayerBackgroundElement>(layer_);
    g_WarningsAreErrors = true; // the warning's own text, as a raised error
    EXPECT_EQ(Call("layer_sequence_x", {background->id, 5}).error,
              "layer_sequence_x() - invalid sequence element specified");
    g_WarningsAreErrors = false;
    const Outcome out = Call("layer_sequence_blend", {background->id, 5});
    EXPECT_TRUE(out.Printed("layer_sequence_blend() - invalid sequence element specified\n")) << out.output;

    LayerSequenceElement* e = Playing();
    Layer_MarkForRemoval(room_, e);
    EXPECT_TRUE(
        Call("layer_sequence_y", {e->id, 5}).Printed("layer_sequence_y() - invalid sequence element"));
    EXPECT_EQ(e->y, 0);
    EXPECT_EQ(e->changedMask, 0u);
    Layer_ClearPendingRemovals();
    CurrentRoom = nullptr;
    EXPECT_TRUE(
        Call("layer_sequence_angle", {e->id, 5}).Printed("layer_sequence_angle() - invalid sequence"));
    CurrentRoom = room_;
}

TEST_F(SequenceElementTest, TheHeadIsKeptInsideTheSequenceAndOnlyAMoveSetsTheBit) {
    LayerSequenceElement* e = Playing();
    CSequenceInstance* instance = InstanceOf(e);
    struct Case {
        double position;
        float expected;
    } cases[] = {{-5, 0}, {30, 30}, {100, 60}, {std::nan(""), 0}, {59.5, 59.5f}};
    for (const Case& c : cases) {
        instance->m_headPosition = instance->m_lastHeadPosition = 12;
        e->changedMask = 0;
        Call("layer_sequence_headpos", {e->id, c.position});
        EXPECT_EQ(instance->m_headPosition, c.expected) << c.position;
        EXPECT_EQ(instance->m_lastHeadPosition, c.expected) << c.position;
        EXPECT_EQ(e->changedMask, 0x1000000000000u) << c.position;
    }
    // The present position, equal to the previous one, changes nothing.
    e->changedMask = 0;
    Call("layer_sequence_headpos", {e->id, 59.5});
    EXPECT_EQ(e->changedMask, 0u);
    // Equal to the head but not to the previous head: both are set.
    instance->m_lastHeadPosition = 1;
    Call("layer_sequence_headpos", {e->id, 59.5});
    EXPECT_EQ(instance->m_lastHeadPosition, 59.5f);
    EXPECT_EQ(e->changedMask, 0x1000000000000u);
    EXPECT_EQ(Call("layer_sequence_get_headpos", {e->id}).result.Real(), 59.5);

    // Without its sequence the head is not held to a length.
    auto* orphan = Playing(5);
    Call("layer_sequence_headpos", {orphan->id, 1000});
    EXPECT_EQ(InstanceOf(orphan)->m_headPosition, 1000.0f);
}

TEST_F(SequenceElementTest, DirectionSpeedPauseAndPlayWithTheRewindsOfAFinishedInstance) {
    LayerSequenceElement* e = Playing();
    CSequenceInstance* instance = InstanceOf(e);
    struct Dir {
        double value;
        float expected;
    } dirs[] = {{-3, -1}, {0, -1}, {0.5, 1}, {0, 1}, {-0.1, -1}};
    for (const Dir& d : dirs) {
        Call("layer_sequence_headdir", {e->id, d.value});
        EXPECT_EQ(instance->m_headDirection, d.expected) << d.value;
    }
    EXPECT_EQ(Call("layer_sequence_get_headdir", {e->id}).result.Real(), -1);

    Call("layer_sequence_pause", {e->id});
    EXPECT_EQ(Call("layer_sequence_is_paused", {e->id}).result.Real(), 1);
    // Not finished: play only plays on.
    instance->m_headPosition = instance->m_lastHeadPosition = 20;
    Call("layer_sequence_play", {e->id});
    EXPECT_EQ(Call("layer_sequence_is_paused", {e->id}).result.Real(), 0);
    EXPECT_EQ(instance->m_headPosition, 20.0f);

    struct Rewind {
        float direction;
        int32_t sequence;
        float expected;
    } rewinds[] = {{-1, 0, 59}, {1, 0, 0}, {-1, 9, 20} /* no sequence: the head stays */};
    for (const Rewind& r : rewinds) {
        instance->m_sequence = r.sequence;
        instance->m_headDirection = r.direction;
        instance->m_headPosition = instance->m_lastHeadPosition = 20;
        instance->m_finished = true;
        Call("layer_sequence_pause", {e->id});
        Call("layer_sequence_play", {e->id});
        EXPECT_EQ(instance->m_headPosition, r.expected) << r.direction << " " << r.sequence;
        EXPECT_EQ(instance->m_lastHeadPosition, r.expected);
        EXPECT_FALSE(instance->m_finished);
        EXPECT_FALSE(instance->m_paused);
    }
    instance->m_sequence = 0;
    EXPECT_EQ(Call("layer_sequence_is_finished", {e->id}).result.Real(), 0);
    EXPECT_EQ(Call("layer_sequence_get_speedscale", {e->id}).result.Real(), 1);
    EXPECT_EQ(Call("layer_sequence_get_length", {e->id}).result.Real(), 60);
}

TEST_F(SequenceElementTest, InstanceGettersOfMissingElementsAndInstancesGiveTheirDefaults) {
    auto* stopped = Add<LayerSequenceElement>(layer_); // never started: no instance
    auto* background = Add<LayerBackgroundElement>(layer_);
    const char* minusOne[] = {"layer_sequence_get_instance",   "layer_sequence_get_sequence",
                              "layer_sequence_get_length",     "layer_sequence_get_headpos",
                              "layer_sequence_get_speedscale", "layer_sequence_is_paused",
                              "layer_sequence_is_finished"};
    for (const int32_t id : {4242, stopped->id, background->id}) {
        for (const char* name : minusOne) EXPECT_EQ(Call(name, {id}).result.Real(), -1) << name << " " << id;
        EXPECT_EQ(Call("layer_sequence_get_headdir", {id}).result.Real(), 1) << id;
        for (const char* name :
             {"layer_sequence_headpos", "layer_sequence_headdir", "layer_sequence_speedscale"})
            EXPECT_EQ(Call(name, {id, 3}).result.Real(), -1);
        EXPECT_EQ(Call("layer_sequence_play", {id}).output, "") << "silent";
    }

    // A playing element gives its instance and its sequence as structs.
    LayerSequenceElement* e = Playing();
    const Outcome instance = Call("layer_sequence_get_instance", {e->id});
    ASSERT_EQ(instance.result.kind, VALUE_OBJECT);
    EXPECT_EQ(instance.result.pObj, InstanceOf(e));
    EXPECT_EQ(instance.result.pObj->m_objectKind, OBJECT_KIND_SEQUENCE_INSTANCE);
    const Outcome sequence = Call("layer_sequence_get_sequence", {e->id});
    ASSERT_EQ(sequence.result.kind, VALUE_OBJECT);
    EXPECT_EQ(sequence.result.pObj, sequence_);
    InstanceOf(e)->m_sequence = 9;
    EXPECT_EQ(Call("layer_sequence_get_sequence", {e->id}).result.Real(), -1) << "no such sequence";
}

TEST_F(SequenceElementTest, CreatingFindsTheSequenceByNameStructOrIndex) {
    CSequence* second = SequenceManager::CreateSequence();
    second->SetName("seq_run");
    Value asStruct;
    RValue_InitObject(&asStruct, second);
    struct Case {
        Value sequence;
        int32_t expected;
    } cases[] = {{"seq_run", 1}, {asStruct, 1}, {0, 0}, {Ref(REFTYPE_SEQUENCE, 1), 1}};
    for (const Case& c : cases) {
        const Outcome out = Call("layer_sequence_create", {"seq", 12.75, -4, c.sequence});
        ASSERT_EQ(out.error, "");
        const auto* e = LayerElement_As<LayerSequenceElement>(Layer_FindElement(room_, out.result.Int()));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->seq_id, c.expected);
        EXPECT_EQ(e->x, 12.75f);
        EXPECT_EQ(e->y, -4.0f);
        EXPECT_EQ(e->layer, layer_);
        // Started in the current room: a running instance, on the room's sequence-element list.
        ASSERT_NE(InstanceOf(e), nullptr);
        EXPECT_EQ(InstanceOf(e)->m_sequence, c.expected);
        EXPECT_EQ(room_->m_sequenceElements.back(), e->id);
    }

    const std::string notFound = "layer_sequence_create() - couldn't find specified sequence\n";
    Value plain;
    RValue_InitObject(&plain, BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT));
    EXPECT_EQ(Call("layer_sequence_create", {"seq", 0, 0, "seq_none"}).error, notFound);
    EXPECT_EQ(Call("layer_sequence_create", {"seq", 0, 0, plain}).error, notFound)
        << "a struct but no sequence";
    SequenceManager::CreateSequence();
    SequenceManager::DestroySequence(SequenceManager::GetSequence(2));
    EXPECT_EQ(Call("layer_sequence_create", {"seq", 0, 0, 2}).error, notFound) << "an empty slot";
    EXPECT_EQ(Call("layer_sequence_create", {"seq", 0, 0, 7}).error,
              "layer_sequence_create argument 4 invalid reference to (sequence) - requested 7 max is 4");
    EXPECT_EQ(Call("layer_sequence_create", {"nowhere", 0, 0, 0}).error,
              "layer_sequence_create() - could not find specified layer in current room");
    EXPECT_EQ(Call("layer_sequence_create", {"seq", 0, 0}).error,
              "layer_sequence_create() - wrong number of arguments");
}

TEST_F(SequenceElementTest, AStoredRoomsElementsNeverStartAndGoAtOnce) {
    const int32_t other = Room_Add();
    CRoom* stored = Room_Data(other);
    ASSERT_NE(stored, nullptr);
    RoomLayer* storedLayer = Layer_CreateLayer(stored, 0, "seq", LAYER_KIND_ROOM);
    Layer_TargetRoom = other;
    const int32_t id = Call("layer_sequence_create", {"seq", 0, 0, "seq_walk"}).result.Int();
    const auto* e = LayerElement_As<LayerSequenceElement>(Layer_FindElement(stored, id));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instance, -1) << "not started";
    EXPECT_EQ(SequenceManager::InstanceCount(), 0);
    EXPECT_FALSE(Call("sequence_instance_exists", {0}).result.Truthy());
    EXPECT_EQ(Call("layer_sequence_get_instance", {id}).result.Real(), -1);
    EXPECT_EQ(Call("layer_sequence_exists", {"seq", id}).result.Real(), 1);

    // Any element of the id goes, sequence or not.
    auto* sprite = ElementPool::Take<LayerSpriteElement>();
    Layer_AddElement(stored, storedLayer, sprite, false);
    Call("layer_sequence_destroy", {sprite->id});
    EXPECT_EQ(Layer_FindElement(stored, sprite->id), nullptr);
    Call("layer_sequence_destroy", {id});
    EXPECT_EQ(Layer_FindElement(stored, id), nullptr);
    Layer_TargetRoom = -1;
}

TEST_F(SequenceElementTest, ExistenceOnALayerAndInTheRoom) {
    LayerSequenceElement* e = Playing();
    auto* sprite = Add<LayerSpriteElement>(layer_);
    struct Case {
        Value layer, element;
        double expected;
    } cases[] = {{"seq", e->id, 1},      {LayerRef(layer_), e->id, 1}, {"SEQ", e->id, 1},
                 {"seq", sprite->id, 0}, {"nowhere", e->id, 0},        {"seq", Value(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Call("layer_sequence_exists", {c.layer, c.element}).result.Real(), c.expected);

    EXPECT_TRUE(Call("sequence_instance_exists", {0}).result.Truthy());
    EXPECT_TRUE(Call("sequence_instance_exists", {Ref(REFTYPE_SEQUENCE, 0)}).result.Truthy());
    EXPECT_FALSE(Call("sequence_instance_exists", {1}).result.Truthy());
    auto* stopped = Add<LayerSequenceElement>(layer_);
    stopped->seq_id = 1;
    EXPECT_FALSE(Call("sequence_instance_exists", {1}).result.Truthy()) << "only running elements count";
    CurrentRoom = nullptr;
    EXPECT_FALSE(Call("sequence_instance_exists", {0}).result.Truthy());
    CurrentRoom = room_;
}

TEST_F(SequenceElementTest, DestroyingInTheCurrentRoomMarksTheElementUntilTheStageEnds) {
    LayerSequenceElement* e = Playing();
    auto* sprite = Add<LayerSpriteElement>(layer_);
    Call("layer_sequence_destroy", {sprite->id});
    EXPECT_EQ(Layer_PendingRemovalCount(), 0) << "in the current room only sequence elements";
    Call("layer_sequence_destroy", {e->id});
    EXPECT_EQ(Layer_PendingRemovalCount(), 1);
    EXPECT_EQ(e->type, LAYER_ELEMENT_SEQUENCE | LAYER_ELEMENT_REMOVAL_PENDING);
    EXPECT_EQ(Call("layer_sequence_exists", {"seq", e->id}).result.Real(), 0);
    EXPECT_EQ(Call("layer_sequence_get_headdir", {e->id}).result.Real(), 1);
    Call("layer_sequence_destroy", {e->id});
    EXPECT_EQ(Layer_PendingRemovalCount(), 1) << "marked once";
    const int32_t id = e->id;
    Layer_ApplyPendingRemovals(room_);
    EXPECT_EQ(Layer_FindElement(room_, id), nullptr);
    EXPECT_EQ(SequenceManager::InstanceCount(), 0) << "its instance went with it";
    EXPECT_TRUE(room_->m_sequenceElements.empty());
    EXPECT_EQ(Call("layer_sequence_destroy", {}).error,
              "layer_sequence_destroy() - wrong number of arguments");
}

} // namespace
