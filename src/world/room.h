// Rooms: the world the game runs in.
//
// Two sets of CRoom records share the room indices: the definitions (one per room of the data file,
// or made by room_add and room_duplicate) and the running rooms, made from a definition when the
// game first enters the room and kept afterwards only while it is persistent (room_table.h holds
// both). Exactly one running room is current.
//
// Instance membership (the invariants every operation keeps):
//   - an instance is in at most one room list: the active or the deactivated list of the room that
//     m_pRoom names; it is in the deactivated list exactly when INSTFLAG_IN_DEACTIVATED_LIST is set;
//   - each list's count equals the number of instances in it;
//   - lists change only between stages: events only set marks (marked, deactivated), so a walk
//     over a list never meets a freed instance.
//
// Layers (world/layers/): every layer in the layer list is in the layer-id map; every element of a
// layer of the room is in the element map, and an instance element also in the instance-element
// map under its instance id. The maps stay valid (possibly empty) for the room's whole life.
//
// Files: room.cpp (the record, views, small lists), room_load.cpp (the ROOM record),
// room_instances.cpp (creating, adding and removing instances), room_run.cpp (running rooms: the
// copy from a definition, creation events, active lists, persistence, emptying).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/hash_map.h"

class BufferReader;
class BufferWriter;
class CCode;
class CInstance;
class CPhysicsWorld;
class FileView;
class IBuffer;
struct LayerElement;
struct RoomLayer;

// One of a room's eight views.
struct RoomView {
    bool visible = false;
    float xview = 0, yview = 0;
    float wview = 640, hview = 480;
    int32_t xport = 0, yport = 0;
    int32_t wport = 640, hport = 480;
    float angle = 0;                    // degrees
    int32_t hborder = 32, vborder = 32; // distance the followed object keeps from the edge
    int32_t hspeed = -1, vspeed = -1;   // greatest movement per step while following; -1 unlimited
    int32_t object = -1;                // followed object or instance, -1 none
    int32_t surfaceId = -1;             // set at construction only
    int32_t cameraID = -1;              // camera that draws the view, -1 none

    // The view's record in a saved game (room_save.cpp): s32 visible; s32 xview, yview, wview,
    // hview (truncated toward zero, read back as floats); s32 xport, yport, wport, hport; f32 angle;
    // s32 hborder, vborder, hspeed, vspeed, object, surface id, camera id.
    void Serialise(BufferWriter& writer) const;
    void Deserialise(BufferReader& reader);
};

// An instance placed in the room editor: 48 bytes, the layout of the data file. After loading the
// two code fields hold positions in the code table rather than code indices.
struct RoomInstanceDef {
    int32_t x;
    int32_t y;
    int32_t object_index; // negative: skipped
    int32_t id;
    int32_t creation_code;
    float xscale;
    float yscale;
    float image_speed;
    int32_t image_index;
    uint32_t colour; // blend in the low 24 bits, alpha 0..255 in the top byte
    float angle;
    int32_t pre_creation_code;
};
static_assert(sizeof(RoomInstanceDef) == 48, "RoomInstanceDef is the data file's 48-byte record");

// A room's instance definitions, in definition order. A block never changes once made: adding a
// definition makes a new block, so a running room that shares its definition's block keeps a
// valid one whatever happens to the definition later.
struct RoomInstanceDefs {
    std::vector<RoomInstanceDef> defs;
};

// What a room keeps of its data-file record, or the record synthesised for a room made at run
// time. Shared by a definition and the running rooms made from it; its identity tells whether a
// room is (made from) the first room of the room order.
struct RoomRecord {
    uint64_t fileOffset = 0; // the record in the data file; 0 for a synthesised record
    int32_t speed = 30;
    int32_t level = 0;         // 2 and above: layers; 3: sequences; 4: creation order
    uint64_t instanceList = 0; // file offset of the instance list; 0 when the room has none
    uint64_t layerList = 0;    // file offset of the layer list (level 2 and above), for the layer loader
    uint64_t sequenceList = 0; // file offset of the sequence list (level 3 and above)
};

// First, last and count of a room list linked through the instances' m_pNext / m_pPrev.
struct RoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};

constexpr int32_t ROOM_VIEW_COUNT = 8;

class CRoom {
public:
    CRoom();
    // Deletes the room's instances (without events), its physics world and its lists.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // --- the record (room.cpp) ---------------------------------------------------------------------
    // Size 640 x 480, speed 30, flags off, no caption or creation code text, default views; deletes
    // every instance, empties the creation order and the lists; forgets the record and the
    // definitions (shared, so never freed here) and has the collision trees rebuilt.
    void ResetToDefaults();
    void SetCaption(const char* caption); // an owned copy
    void AddCreationOrderId(int32_t id, int32_t expectedCount);
    void AddEffectLayer(int32_t layerId);
    void RemoveEffectLayer(int32_t layerId);
    void AddSequenceElementId(int32_t elementId);
    void RemoveSequenceElementId(int32_t elementId);
    // A synthesised record for a room made by room_add: speed 30, no definitions, no tiles.
    void MakeEmptyDefinition();
    // room_instance_add: a new definition at (x, y) truncated -> its id, the next instance id.
    int32_t AddInstanceDefinition(float x, float y, int32_t objectIndex);
    // room_instance_clear.
    void FreeInstanceDefinitions();
    int32_t InstanceDefinitionCount() const {
        return m_pInstanceDefs ? static_cast<int32_t>(m_pInstanceDefs->defs.size()) : 0;
    }
    const RoomInstanceDef* InstanceDefinition(int32_t i) const {
        return &m_pInstanceDefs->defs[static_cast<size_t>(i)];
    }

    // --- loading (room_load.cpp) -----------------------------------------------------------------
    // Builds a definition from its ROOM record at a file offset -> false (reported) when the record
    // or one of its lists is damaged.
    bool LoadFromChunk(const FileView& view, uint64_t record);

    // --- instances (room_instances.cpp) ----------------------------------------------------------
    // instance_create_depth: a new instance with the next id, at a depth.
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    // The rollback layer's re-creation: no managed check, the depth from the object.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    // An existing instance (its id and state set by the caller) joins the room.
    void AddInstance(CInstance* instance);
    // Puts an instance on the layer its layer id names, else the layer of its depth.
    void AddInstanceToLayer(CInstance* instance);
    // Takes an instance off its layer.
    void RemoveInstanceFromLayer(CInstance* instance);
    // Takes an instance out: off its layer (forget or offLayer), out of the id map, detached (its
    // object lists and object link) and, with forget, out of the global object container; then out
    // of its list (with verify, only when this room holds it). Freed later by the collector, or
    // now while the collector is off.
    void RemoveInstance(CInstance* instance, bool forget, bool offLayer, bool verify);
    // Takes an instance out of the room alive, keeping its object (carried-over instances).
    void ReleaseInstance(CInstance* instance, bool offLayer);
    // Unlinks an instance from whichever list of this room holds it.
    void UnlinkInstance(CInstance* instance);
    void DeleteActiveInstances(bool keepUILayerInstances);
    void DeleteDeactivatedInstances(bool keepUILayerInstances);
    void RemoveManagedInstances();
    // The deferred deletion between stages: every instance marked for deletion leaves the room.
    void RemoveMarkedInstances(bool all);
    // The instance of an id in the active list, or null.
    CInstance* FindActiveInstance(int32_t id) const;

    // The lists themselves. Link* append (or put at the head) and set m_pRoom; Unlink takes the
    // instance out of the list its in-deactivated-list mark names.
    void LinkActive(CInstance* instance);
    void LinkActiveFront(CInstance* instance);
    void LinkDeactivated(CInstance* instance);
    void LinkDeactivatedFront(CInstance* instance);
    void UnlinkFromList(CInstance* instance);

    // --- saved games (room_save.cpp) -------------------------------------------------------------
    // The room entry of a saved game, little-endian through the buffer's typed writes:
    //   string caption; s32 width, height, speed, persistent; string creation code text;
    //   s32 enable views; 8 view records (RoomView::Serialise);
    //   s32 layer count L, L layer records in the layer list's order (RoomLayer::Serialise);
    //   s32 active count A, A instance records (CInstance::Serialise), first to last;
    //   s32 deactivated count D, D instance records.
    // Not written: the name, the clear flags, the creation code, the physics settings, the record,
    // the definitions, the creation order and the maps; a loaded room keeps a new room's defaults.
    // A room with a physics world raises "ERROR: game_save unavailable for rooms using physics"
    // before anything of it is written. -> false when a write failed.
    bool Serialise(IBuffer* buffer);
    // Reads a room entry into a newly constructed room, every count and size checked against what
    // the buffer still holds. Its layers come back with new element ids, not started; the
    // instances it reads are dormant: in the room's lists (and the collector's global object
    // container) but in no object list, id map, collision list or layer. Whoever makes the room
    // current enters them and starts the layers' elements; so a game load can read every room
    // before it replaces any running one. A damaged entry fails with the reason in the reader;
    // what was read so far stays in the room, which is then to be discarded
    // (DiscardDormantInstances, then delete).
    bool Deserialise(BufferReader& reader);
    // Frees the instances of a room whose instances were never entered (a room read from a saved
    // game and not kept): unlike deletion it leaves the id map alone, where other instances may
    // hold the same ids.
    void DiscardDormantInstances();

    // --- running rooms (room_run.cpp) ------------------------------------------------------------
    // Makes this room a copy of the source: a running room from its definition (reset false,
    // instantiate true), room_assign and room_duplicate (reset and instantiate false).
    void CopyFrom(const CRoom* source, bool reset, bool instantiate);
    // The room start's creation events for a newly made room: for each id of the creation order,
    // PreCreate, pre-create code, create-started mark, Create, creation code. Frees the order.
    void RunCreationOrder();
    // Runs the room's creation code (newly made rooms) with a temporary struct as self and other.
    void RunCreationCode();
    // A kept persistent room is entered again: its dormant instances rejoin their objects' lists,
    // the id map and the collision data.
    void Revisit();
    // A persistent room is left: its instances that do not carry over lie dormant.
    void LeaveDormant();
    // Empties a room at its end: CleanUp for the instances that die with it, carried-over
    // instances released, then everything reset.
    void Clear();
    void CleanUpPersistentInstances();
    // Moves instances between the active and deactivated lists by their deactivated flags.
    void UpdateActiveLists();

    // --- the layer animation step (world/layers/layer_update.cpp) --------------------------------
    // Once per step: every layer's offsets move by its speeds and the elements that animate on their
    // own (backgrounds, sprites, tilemaps with animated tiles) advance, at the game speed.
    void UpdateLayers();
    // The same at a given game speed (frames per second); per-second speeds do not advance at 0.
    void UpdateLayers(double fps);

    // --- the record, in order --------------------------------------------------------------------
    char* m_pCaption = nullptr;
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false;
    bool m_enableViews = false;
    bool m_clearViewportBackground = false;
    bool m_clearDisplayBuffer = false;
    RoomView m_views[ROOM_VIEW_COUNT];
    char* m_pCreationCodeText = nullptr; // always empty here: code is compiled
    CCode* m_pCreationCode = nullptr;    // the code table's entry, shared with the running rooms
    bool m_physicsWorld = false;
    int32_t m_physicsGravityX = 0;
    int32_t m_physicsGravityY = 0;
    float m_physicsPixToMeters = 0.1f;
    RoomInstanceList m_active;
    RoomInstanceList m_deactivated;
    std::vector<int32_t> m_creationOrder; // ids whose creation events the room start still runs
    std::shared_ptr<const RoomRecord> m_pRecord;
    CPhysicsWorld* m_pPhysicsWorld = nullptr;                // owned; null when the room has none
    std::shared_ptr<const RoomInstanceDefs> m_pInstanceDefs; // null: no definitions
    char* m_pName = nullptr;
    bool m_ownsDefinitions = false;          // room_duplicate: the room has its own record and definitions
    std::vector<int32_t> m_sequenceElements; // element ids with a live sequence instance
    std::vector<int32_t> m_effectLayers;     // ids of the layers that carry an effect

    // --- layers (world/layers/) --------------------------------------------------------------------
    RoomLayer* m_layersFirst = nullptr; // UI layers, then room layers, each by ascending depth
    RoomLayer* m_layersLast = nullptr;
    int32_t m_layerCount = 0;
    CHashMapInt<RoomLayer*> m_layerMap;              // layer id -> layer
    CHashMapInt<LayerElement*> m_elementMap;         // element id -> element
    LayerElement* m_lastElementFound = nullptr;      // one-entry cache of the lookups by id
    CHashMapInt<LayerElement*> m_instanceElementMap; // instance id -> its instance element
};

// The running room that the frame loop, events and built-ins act on; null between rooms.
extern CRoom* CurrentRoom;

// --- game-wide room state ---------------------------------------------------------------------------
// The instance id counter: the last id handed out (the data file's last instance id at load).
void Room_SetLastInstanceId(int32_t id);
int32_t Room_LastInstanceId();
// The next instance id: the counter + 1, stored back.
int32_t Room_NextInstanceId();
void Room_SetLastTileId(int32_t id);
int32_t Room_LastTileId();
// Set once a running room has been made from the first room of the room order; cleared when the
// game starts or restarts.
extern bool g_FirstRoomBuilt;
// Whether a pointer lies inside the loaded data file (such memory is never freed).
bool IsWadPointer(const void* pointer);
// One past the last byte of the loaded data file (null when none is loaded).
const uint8_t* WadEnd();
// Raised by every change of any room list (a cursor over a list is good while it is unchanged).
extern uint64_t g_RoomListVersion;
// The number of instances marked for deletion and not yet removed (CInstance::Destroy counts them).
extern int32_t g_MarkedInstanceCount;
