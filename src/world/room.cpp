// The room record: construction, defaults, the small lists and the instance definitions.
#include "world/room.h"
#include "world/motion_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/data_file.h"
#include "world/collision_lists.h"
#include "world/instance.h"
#include "world/layers/layer_removal.h"
#include "world/motion_hooks.h"
#include "world/room_table.h"

CRoom* CurrentRoom = nullptr;
bool g_FirstRoomBuilt = false;
int32_t g_MarkedInstanceCount = 0;

namespace {
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}
} // namespace

void Room_SetLastInstanceId(int32_t id) {
    g_LastInstanceId = id;
}
int32_t Room_LastInstanceId() {
    return g_LastInstanceId;
}
int32_t Room_NextInstanceId() {
    // Ids are never reused; the counter wraps (as unsigned) rather than overflowing.
    g_LastInstanceId = static_cast<int32_t>(static_cast<uint32_t>(g_LastInstanceId) + 1u);
    return g_LastInstanceId;
}
void Room_SetLastTileId(int32_t id) {
    g_LastTileId = id;
}

bool IsWadPointer(const void* pointer) {
    const auto p = reinterpret_cast<uintptr_t>(pointer);
    const auto base = reinterpret_cast<uintptr_t>(g_DataFile.view.Base());
    return base && p >= base && p - base < g_DataFile.view.Size();
}
const uint8_t* WadEnd() {
    const uint8_t* base = g_DataFile.view.Base();
    return base ? base + g_DataFile.view.Size() : nullptr;
}
int32_t Room_LastTileId() {
    return g_LastTileId;
}

CRoom::CRoom() {
    ResetToDefaults();
}

CRoom::~CRoom() {
    DeleteActiveInstances(false);
    DeleteDeactivatedInstances(false);
    Layer_FreeRoomLayers(this);
    delete[] m_pCaption;
    delete[] m_pCreationCodeText;
    delete[] m_pName;
    if (m_pPhysicsWorld && g_MotionHooks.destroyWorld) g_MotionHooks.destroyWorld(m_pPhysicsWorld);
    if (CurrentRoom == this) CurrentRoom = nullptr;
}

void CRoom::ResetToDefaults() {
    m_width = 640;
    m_height = 480;
    m_speed = 30;
    m_persistent = m_enableViews = m_clearViewportBackground = m_clearDisplayBuffer = false;
    m_physicsWorld = false;
    // The caller frees the texts first; they are forgotten here.
    m_pCaption = nullptr;
    m_pCreationCodeText = nullptr;
    for (RoomView& view : m_views) view = RoomView{};
    DeleteActiveInstances(false);
    DeleteDeactivatedInstances(false);
    m_creationOrder.clear();
    m_creationOrder.shrink_to_fit();
    // Room layers go, UI layers are held for the next room; the maps end empty.
    Layer_RemoveAllLayers(this);
    m_sequenceElements.clear();
    m_pRecord.reset();
    m_pInstanceDefs.reset();
    CollisionTree_Rebuild(false);
    g_CollisionAllInstances = false;
}

void CRoom::SetCaption(const char* caption) {
    delete[] m_pCaption;
    m_pCaption = CopyText(caption);
}

void CRoom::AddCreationOrderId(int32_t id, int32_t expectedCount) {
    if (m_creationOrder.capacity() == 0)
        m_creationOrder.reserve(expectedCount > 0 ? static_cast<size_t>(expectedCount) : 256);
    else if (m_creationOrder.size() == m_creationOrder.capacity())
        m_creationOrder.reserve(m_creationOrder.size() + 256);
    m_creationOrder.push_back(id);
}

void CRoom::AddEffectLayer(int32_t layerId) {
    if (std::find(m_effectLayers.begin(), m_effectLayers.end(), layerId) == m_effectLayers.end())
        m_effectLayers.push_back(layerId);
}

// Removal moves the last entry into the hole.
static void RemoveByMovingLast(std::vector<int32_t>& list, int32_t value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void CRoom::RemoveEffectLayer(int32_t layerId) {
    RemoveByMovingLast(m_effectLayers, layerId);
}
void CRoom::AddSequenceElementId(int32_t elementId) {
    m_sequenceElements.push_back(elementId);
}
void CRoom::RemoveSequenceElementId(int32_t elementId) {
    RemoveByMovingLast(m_sequenceElements, elementId);
}

void CRoom::MakeEmptyDefinition() {
    auto record = std::make_shared<RoomRecord>();
    record->speed = 30;
    m_pRecord = std::move(record);
    m_pInstanceDefs.reset();
}

int32_t CRoom::AddInstanceDefinition(float x, float y, int32_t objectIndex) {
    auto defs = std::make_shared<RoomInstanceDefs>();
    if (m_pInstanceDefs) defs->defs = m_pInstanceDefs->defs;
    RoomInstanceDef def{};
    def.x = static_cast<int32_t>(std::trunc(x));
    def.y = static_cast<int32_t>(std::trunc(y));
    def.object_index = objectIndex;
    def.id = Room_NextInstanceId();
    def.xscale = def.yscale = def.image_speed = 1.0f;
    def.image_index = 0;
    def.colour = 0xFFFFFFFFu;
    def.angle = 0;
    // No code: a code-table position of 0 would run whatever entry happens to be first.
    def.creation_code = -1;
    def.pre_creation_code = -1;
    defs->defs.push_back(def);
    m_pInstanceDefs = std::move(defs);
    if (!g_FirstRoomBuilt && Room_IsFirstInOrder(this)) AddCreationOrderId(def.id, 0);
    return def.id;
}

void CRoom::FreeInstanceDefinitions() {
    m_pInstanceDefs.reset();
}
