#include "room_fixture.h"

#include "motion/particle_assets.h"
#include "sequence/sequence_manager.h"
#include "world/event/event.h"

namespace roomtest {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

namespace {

int32_t IdOf(BRObjectBase* self) {
    return self && self->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1;
}

std::string EventName() {
    switch (g_EventType) {
    case EVENT_CREATE:
        return "Create";
    case EVENT_DESTROY:
        return "Destroy";
    case EVENT_STEP:
        return "Step";
    case EVENT_CLEANUP:
        return "CleanUp";
    case EVENT_PRECREATE:
        return "PreCreate";
    case EVENT_OTHER:
        switch (g_EventNumber) {
        case OTHER_GAME_START:
            return "GameStart";
        case OTHER_GAME_END:
            return "GameEnd";
        case OTHER_ROOM_START:
            return "RoomStart";
        case OTHER_ROOM_END:
            return "RoomEnd";
        }
    }
    return std::to_string(g_EventType) + ":" + std::to_string(g_EventNumber);
}

std::string Context() {
    return std::to_string(g_EventType) + "," + std::to_string(g_EventNumber) + "," +
           std::to_string(g_EventObject);
}

void LogEvent(BRObjectBase* self, BRObjectBase*) {
    Log().push_back(EventName() + " " + std::to_string(IdOf(self)));
}

void DestroyNext(BRObjectBase* self, BRObjectBase* other) {
    if (CInstance* next = Instance_FindById(IdOf(self) + 1)) next->Destroy();
    LogEvent(self, other);
}

void DeactivateNext(BRObjectBase* self, BRObjectBase* other) {
    if (CInstance* next = Instance_FindById(IdOf(self) + 1)) next->Deactivate();
    LogEvent(self, other);
}

void GotoRoom1(BRObjectBase* self, BRObjectBase* other) {
    g_RoomChangeCode = 1;
    LogEvent(self, other);
}

void InstanceCode(BRObjectBase* self, BRObjectBase*) {
    Log().push_back("code " + std::to_string(IdOf(self)));
}
void PreCode(BRObjectBase* self, BRObjectBase*) {
    Log().push_back("pre " + std::to_string(IdOf(self)) + " " + Context());
}
void RoomCode(BRObjectBase* self, BRObjectBase*) {
    Log().push_back(std::string("room code ") + Context() + (IdOf(self) == -1 && self ? " struct" : ""));
}

CompiledCodeDescriptor Descriptor() {
    CompiledCodeDescriptor d;
    d.functionCount = kRowCount;
    d.functions = kRows;
    return d;
}

} // namespace

const CompiledFunctionEntry kRows[] = {
    {"txl_Object_log", CompiledRow_Event(LogEvent), nullptr},
    {"txl_Object_destroy_next", CompiledRow_Event(DestroyNext), nullptr},
    {"txl_Object_deactivate_next", CompiledRow_Event(DeactivateNext), nullptr},
    {"txl_Object_goto_1", CompiledRow_Event(GotoRoom1), nullptr},
    {"txl_Code_instance", CompiledRow_Event(InstanceCode), nullptr},
    {"txl_Code_pre", CompiledRow_Event(PreCode), nullptr},
    {"txl_Code_room", CompiledRow_Event(RoomCode), nullptr},
};
const int32_t kRowCount = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);

namespace {
const CompiledCodeDescriptor g_Descriptor = Descriptor();
} // namespace

datafile::DataFileWriter NewGame() {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, static_cast<size_t>(kRowCount)));
    w.Gen8().projectName = "RoomTest";
    return w;
}

void RoomFixture::SetUp() {
    ResetLoaderState();
    Runner_SetCompiledCode(&g_Descriptor);
    Log().clear();
    g_RoomChangeCode = ROOM_CHANGE_NONE;
}

void RoomFixture::TearDown() {
    Room_FreeAll();
    SequenceManager::Reset();
    ParticleSystemAssets_Reset();
    Runner_ClearPersistent();
    Runner_ClearInstanceSets();
    CollisionTrees_Reset();
    Object_FreeAll();
    g_CameraManager.Reset();
    ResetLoaderState();
    Game_FreeFileImage();
    g_MarkedInstanceCount = 0;
    g_FirstRoomBuilt = false;
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    g_CurrentRoom = -1;
    Log().clear();
}

bool RoomFixture::Load(const datafile::DataFileWriter& game) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!game.TryBuild(bytes, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    return LoadBytes(bytes);
}

bool RoomFixture::LoadBytes(const std::vector<uint8_t>& bytes) {
    return LoadFile(folder_.Write("data.win", bytes));
}

} // namespace roomtest
