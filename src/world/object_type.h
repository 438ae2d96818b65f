// Object types: what instances are made from, with the events they answer.
//
// Each type keeps its own instances and the instances of itself and every descendant, in the order
// they joined (event dispatch and instance iteration walk these lists). The event map is complete
// after loading: inherited events and collision events aimed at an ancestor of the other object
// are entered once, so a lookup at run time is a single hash lookup. An inherited entry is the
// ancestor's own CEvent, so its owner names the ancestor.
//
// The object table: 512 chained buckets selected by index & 511; "table order" is bucket 0 to 511,
// each bucket from first to last node. Parent links never form a cycle (the loader refuses one).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/variable_layout.h"
#include "world/event/event.h"
#include "world/hash_map.h"
#include "world/motion_hooks.h" // PhysicsPoint

class CInstance;
class FileView;
struct DataChunk;

// CObjectType flags.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_FLAG_COLLISION_EVENT = 0x8; // has, or is the other object of, a Collision event
constexpr uint32_t OBJECT_FLAG_COLLISIONS = 0x10;     // collisions enabled
constexpr uint32_t OBJECT_FLAG_COLLISION_PARTICIPANT = 0x20;
constexpr uint32_t OBJECT_FLAG_EVENTS_EXPANDED = 0x40; // load-time bookkeeping of the collision expansion
constexpr uint32_t OBJECT_FLAG_MANAGED = 0x80;
// An object takes part in collisions when its flags meet this mask.
constexpr uint32_t OBJECT_FLAGS_TAKES_PART = OBJECT_FLAG_COLLISION_EVENT | OBJECT_FLAG_COLLISION_PARTICIPANT;

// The name prefix of the internal object added after the loaded ones.
constexpr const char* OBJECT_INTERNAL_NAME = "__BRInternalObject__";

struct ObjectInstanceNode {
    ObjectInstanceNode* next;
    ObjectInstanceNode* previous;
    CInstance* instance;
};

// Instances in joining order; nodes are only appended, so a walk may go on while instances join.
struct ObjectInstanceList {
    ObjectInstanceNode* first = nullptr;
    ObjectInstanceNode* last = nullptr;
    int32_t count = 0;

    bool Contains(const CInstance* instance) const;
};

class CObjectType {
public:
    explicit CObjectType(int32_t index);
    ~CObjectType();
    CObjectType(const CObjectType&) = delete;
    CObjectType& operator=(const CObjectType&) = delete;

    // Fills the type from its OBJT record at a file offset, for a data-file format version ->
    // false (reported) when the record runs outside the file. The name is set by the caller.
    bool Load(const FileView& view, uint64_t record, uint8_t formatVersion);
    // Back to the constructed values: name, instance list nodes, events and children go.
    void Clear();
    void SetName(const char* name); // an owned copy; empty or null leaves no name

    // The event (own or resolved from an ancestor at load), or null.
    CEvent* GetEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const { return GetEvent(type, subtype) != nullptr; }
    // Whether the index is the parent, grandparent... (the type itself does not count).
    bool HasAncestor(int32_t index) const;
    // Sets the participant flag here and down the children, stopping at types that have the
    // collision-event or participant flag already.
    void MarkCollisionParticipant();

    // The own list of this object, and the family list of this object and of every ancestor.
    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);

    // Enters an event under its key (replacing an entry there).
    void SetEvent(int64_t key, CEvent* event) { m_events.Insert(key, event); }
    // A new event defined by this type (owned by it), entered under (type, subtype).
    CEvent* AddOwnEvent(int32_t type, int32_t subtype);

    char* m_pName = nullptr;
    CObjectType* m_pParent = nullptr;
    CHashMapInt<CObjectType*> m_children{4}; // child index -> child
    CHashMapInt64<CEvent*> m_events{8};      // Event_Key -> own or inherited event
    std::vector<CEvent*> m_ownEvents;        // the events this type defines (owned)
    std::vector<PhysicsPoint> m_physicsVertices;
    bool m_usesPhysics = false;
    bool m_physicsSensor = false;
    bool m_physicsAwake = false;
    bool m_physicsKinematic = false;
    int32_t m_physicsShape = 0; // 0 circle, 1 box, 2 polygon
    int32_t m_physicsGroup = 0;
    float m_physicsDensity = 0;
    float m_physicsRestitution = 0;
    float m_physicsLinearDamping = 0;
    float m_physicsAngularDamping = 0;
    float m_physicsFriction = 0;
    int32_t m_physicsVertexCount = 0;
    ObjectInstanceList m_instances;        // own instances
    ObjectInstanceList m_familyInstances;  // own and descendants' instances
    VariableLayoutRecord m_variableLayout; // the fixed layout its instances' variables learn
    uint32_t m_flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1; // -1: use the sprite
    int32_t m_index;
};

// --- the object table -----------------------------------------------------------------------------
// Empties the table (deleting every type) before a data file's chunks load.
void Object_InitTable();
// The OBJT loader: every type, the completed event tables, then the internal object -> false
// (reported) when the chunk is damaged or parents form a cycle.
bool Object_Load(const DataChunk& chunk);
// Completes the event tables of the types in the table: parent links, inheritance and the
// expansion of collision events to descendants. False (reported) when parents form a cycle.
bool Object_CompleteTables();
// The loader's last step: the internal object, at index recordCount (gaps included), named
// "__BRInternalObject__" and that number; the object count becomes recordCount + 1.
void Object_AddInternalObject(int32_t recordCount);
void Object_SetHasManagedObjects();
// Takes ownership, replacing a type of the same index (tests and run-time additions).
void Object_Insert(CObjectType* object);
CObjectType* Object_FindByIndex(int32_t index);
bool Object_Exists(int32_t index);
// The name; "<undefined>" when no type has the index; null for a type without a name.
const char* Object_GetName(int32_t index);
// The first type in table order whose name equals the text exactly; -1 when none.
int32_t Object_FindByName(const char* name);
// Appends, in table order, the index of every named type that is not the internal object.
void Object_ListIndices(std::vector<int32_t>& out);
// Calls visit(object, context) for every type in table order.
void Object_ForEach(void (*visit)(CObjectType* object, void* context), void* context);
template <typename F>
void Object_ForEachType(F&& f) {
    Object_ForEach([](CObjectType* object, void* context) { (*static_cast<decltype(&f)>(context))(object); },
                   &f);
}
// The number of object records (gaps included) plus the internal object; its index.
int32_t Object_Number();
int32_t Object_InternalIndex();
// Whether a loaded object is managed by the rollback layer.
bool Object_HasManagedObjects();
// The object step of the game's preparation: everything is complete after loading.
bool Object_Prepare();
// Deletes every type and the table (game end, tests).
void Object_FreeAll();
