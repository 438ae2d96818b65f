// Sequence elements in a running game: an object's Create event makes a sequence element, whose
// instance runs its sequence's event_create with itself as self; its Step event destroys the
// element, which runs event_destroy at once and event_clean_up when the element is removed between
// the stages.
#include <gmock/gmock.h>

#include "game_fixture.h"
#include "runtime/object_base.h"
#include "runtime/script_ref.h"
#include "sequence/sequence.h"

namespace {

using datafile::kEventCreate;
using datafile::kEventStep;

TXL_FUNC(layer_sequence_create);
TXL_FUNC(layer_sequence_destroy);
TXL_FUNC(layer_sequence_exists);
TXL_VAR(element);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The sequence's event functions log their name and what self is.
void LogEvent(const char* name, BRObjectBase* self) {
    const bool instance = self && self->m_objectKind == OBJECT_KIND_SEQUENCE_INSTANCE;
    Log().push_back(std::string(name) + (instance ? " on its instance" : " on something else"));
}
TXL_SCRIPT(seq_event_create) {
    TXL_ENTER(seq_event_create);
    LogEvent("event_create", self);
    return result;
}
TXL_SCRIPT(seq_event_destroy) {
    TXL_ENTER(seq_event_destroy);
    LogEvent("event_destroy", self);
    return result;
}
TXL_SCRIPT(seq_event_clean_up) {
    TXL_ENTER(seq_event_clean_up);
    LogEvent("event_clean_up", self);
    return result;
}

TXL_EVENT(director, Create_0) {
    TXL_ENTER_EVENT(director, Create_0);
    c.Self(v_element) = c.Call(f_layer_sequence_create, "Effects", 16, 32, "seq_flash");
    Log().push_back("created");
}
TXL_EVENT(director, Step_0) {
    TXL_ENTER_EVENT(director, Step_0);
    const txl::Value element = c.Self(v_element).Get();
    if (!c.Call(f_layer_sequence_exists, "Effects", element).Truthy()) return;
    c.Call(f_layer_sequence_destroy, element);
    Log().push_back("destroy called");
}
TXL_EVENT(director, Step_2) {
    TXL_ENTER_EVENT(director, Step_2);
    Log().push_back("end step");
}

#define SEQUENCE_GAME_FUNCTIONS(X)                                                                           \
    X(txl_Object_director_Create_0) X(txl_Object_director_Step_0) X(txl_Object_director_Step_2)

const CompiledFunctionEntry kRows[] = {SEQUENCE_GAME_FUNCTIONS(TXL_ROW)};

class SequenceGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    // The sequence, until the data file carries sequences; its event functions are methods bound
    // to the sequence, as the loader stores them.
    void BeforeGameStart() override {
        CSequence* sequence = SequenceManager::CreateSequence();
        sequence->SetName("seq_flash");
        sequence->m_length = 30;
        const std::pair<const char*, CompiledScriptFunction> events[] = {
            {"event_create", txl_Script_seq_event_create},
            {"event_destroy", txl_Script_seq_event_destroy},
            {"event_clean_up", txl_Script_seq_event_clean_up}};
        for (const auto& [name, function] : events) {
            const txl::Value method = txl::MethodOn(function, sequence);
            sequence->AddValueByName(name, &method, 0);
        }
    }
};

TEST_F(SequenceGameTest, CreateDestroyAndCleanUpEventsRunWhereTheElementStartsAndGoes) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddObject("obj_director")
        .On(kEventCreate, 0, "txl_Object_director_Create_0")
        .On(kEventStep, 0, "txl_Object_director_Step_0")
        .On(kEventStep, 2, "txl_Object_director_Step_2");
    datafile::RoomDef& room = w.AddRoom("rm_main");
    room.Layer("Effects", datafile::kLayerAssets, 100);
    room.Layer("Inst", datafile::kLayerInstances, 0);
    room.Instance(0, 0, "obj_director").layer = "Inst";
    Start(w);
    EXPECT_THAT(Log(), ::testing::ElementsAre("event_create on its instance", "created"));
    EXPECT_EQ(SequenceManager::InstanceCount(), 1);

    Log().clear();
    Frames(1);
    EXPECT_THAT(Log(), ::testing::ElementsAre("event_destroy on its instance", "destroy called",
                                              "event_clean_up on its instance", "end step"));
    EXPECT_EQ(SequenceManager::InstanceCount(), 0);
    EXPECT_TRUE(CurrentRoom->m_sequenceElements.empty());

    // The stored method is left unbound by the calls.
    const RValue* method = BRObjectBase_FindVarByName(SequenceManager::GetSequence(0), "event_create");
    ASSERT_NE(method, nullptr);
    const CScriptRef* ref = RValue_AsMethod(method);
    ASSERT_NE(ref, nullptr);
    EXPECT_FALSE(ref->IsBound());
}

} // namespace
