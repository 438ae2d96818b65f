// Object types and the object table.
#include "world/object_type.h"

#include <cstring>
#include <string>
#include <utility>

#include "base/console.h"
#include "base/data_file.h"
#include "base/timing.h"
#include "runtime/asset_names.h"

namespace {

void Append(ObjectInstanceList& list, CInstance* instance) {
    auto* node = new ObjectInstanceNode{nullptr, list.last, instance};
    (list.last ? list.last->next : list.first) = node;
    list.last = node;
    ++list.count;
}

void RemoveFirst(ObjectInstanceList& list, CInstance* instance) {
    for (ObjectInstanceNode* n = list.first; n; n = n->next) {
        if (n->instance != instance) continue;
        (n->previous ? n->previous->next : list.first) = n->next;
        (n->next ? n->next->previous : list.last) = n->previous;
        delete n;
        --list.count;
        return;
    }
}

void FreeNodes(ObjectInstanceList& list) {
    for (ObjectInstanceNode* n = list.first; n;) {
        ObjectInstanceNode* next = n->next;
        delete n;
        n = next;
    }
    list = ObjectInstanceList{};
}

// --- the table ---------------------------------------------------------------------------------------

constexpr int32_t kBuckets = 512;

struct ObjectNode {
    ObjectNode* previous;
    ObjectNode* next;
    int32_t index;
    CObjectType* object;
};

struct ObjectBucket {
    ObjectNode* first;
    ObjectNode* last;
};

struct ObjectTable {
    ObjectBucket buckets[kBuckets] = {};
    int32_t count = 0;       // types in the table
    int32_t recordCount = 0; // object records of the chunk, gaps included
    int32_t internalIndex = -1;
    bool managed = false; // a loaded object is managed
};

ObjectTable* g_Table = nullptr;

ObjectTable& Table() {
    if (!g_Table) {
        g_Table = new ObjectTable();
        Asset_RegisterNameLookup(0, [](int32_t index) { return Object_GetName(index); });
    }
    return *g_Table;
}

ObjectNode* FindNode(int32_t index) {
    if (!g_Table) return nullptr;
    for (ObjectNode* n = g_Table->buckets[index & (kBuckets - 1)].first; n; n = n->next) {
        if (n->index == index) return n;
    }
    return nullptr;
}

// Table order: bucket 0 to 511, each from its first node.
template <typename F>
void ForEachType(F&& f) {
    if (!g_Table) return;
    for (ObjectBucket& bucket : g_Table->buckets) {
        for (ObjectNode* n = bucket.first; n; n = n->next) f(n->object);
    }
}

} // namespace

bool ObjectInstanceList::Contains(const CInstance* instance) const {
    for (ObjectInstanceNode* n = first; n; n = n->next) {
        if (n->instance == instance) return true;
    }
    return false;
}

// --- CObjectType ------------------------------------------------------------------------------------

CObjectType::CObjectType(int32_t index) : m_index(index) {}

CObjectType::~CObjectType() {
    Clear();
}

void CObjectType::Clear() {
    delete[] m_pName;
    m_pName = nullptr;
    m_pParent = nullptr;
    FreeNodes(m_instances);
    FreeNodes(m_familyInstances);
    m_events.Destroy();
    m_children.Destroy();
    for (CEvent* event : m_ownEvents) delete event;
    m_ownEvents.clear();
    m_physicsVertices.clear();
    m_usesPhysics = m_physicsSensor = m_physicsAwake = m_physicsKinematic = false;
    m_physicsShape = m_physicsGroup = m_physicsVertexCount = 0;
    m_physicsDensity = m_physicsRestitution = m_physicsLinearDamping = m_physicsAngularDamping = 0;
    m_physicsFriction = 0;
    m_flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS;
    m_spriteIndex = -1;
    m_depth = 0;
    m_parentIndex = -1;
    m_maskIndex = -1;
    m_variableLayout = VariableLayoutRecord{};
}

void CObjectType::SetName(const char* name) {
    delete[] m_pName;
    m_pName = nullptr;
    if (!name || !*name) return;
    size_t length = strlen(name);
    m_pName = new char[length + 1];
    memcpy(m_pName, name, length + 1);
}

CEvent* CObjectType::GetEvent(int32_t type, int32_t subtype) const {
    CEvent* const* event = m_events.Find(Event_Key(type, subtype));
    return event ? *event : nullptr;
}

CEvent* CObjectType::AddOwnEvent(int32_t type, int32_t subtype) {
    auto* event = new CEvent();
    event->m_owner = m_index;
    m_ownEvents.push_back(event);
    m_events.Insert(Event_Key(type, subtype), event);
    return event;
}

bool CObjectType::HasAncestor(int32_t index) const {
    for (const CObjectType* o = m_pParent; o; o = o->m_pParent) {
        if (o->m_index == index) return true;
    }
    return false;
}

void CObjectType::MarkCollisionParticipant() {
    if (m_flags & OBJECT_FLAGS_TAKES_PART) return;
    m_flags |= OBJECT_FLAG_COLLISION_PARTICIPANT;
    m_children.ForEach([](int32_t, CObjectType* child) { child->MarkCollisionParticipant(); });
}

void CObjectType::AddInstance(CInstance* instance) {
    Append(m_instances, instance);
    for (CObjectType* o = this; o; o = o->m_pParent) Append(o->m_familyInstances, instance);
}

void CObjectType::RemoveInstance(CInstance* instance) {
    RemoveFirst(m_instances, instance);
    for (CObjectType* o = this; o; o = o->m_pParent) RemoveFirst(o->m_familyInstances, instance);
}

// --- the table ----------------------------------------------------------------------------------------

void Object_InitTable() {
    Object_FreeAll();
    Table();
}

void Object_Insert(CObjectType* object) {
    ObjectTable& table = Table();
    if (ObjectNode* n = FindNode(object->m_index)) {
        if (n->object != object) delete n->object;
        n->object = object;
        return;
    }
    ObjectBucket& bucket = table.buckets[object->m_index & (kBuckets - 1)];
    auto* node = new ObjectNode{bucket.last, nullptr, object->m_index, object};
    (bucket.last ? bucket.last->next : bucket.first) = node;
    bucket.last = node;
    ++table.count;
}

CObjectType* Object_FindByIndex(int32_t index) {
    ObjectNode* n = FindNode(index);
    return n ? n->object : nullptr;
}

bool Object_Exists(int32_t index) {
    return FindNode(index) != nullptr;
}

const char* Object_GetName(int32_t index) {
    CObjectType* object = Object_FindByIndex(index);
    return object ? object->m_pName : "<undefined>";
}

int32_t Object_FindByName(const char* name) {
    int32_t found = -1;
    if (!name) return -1;
    ForEachType([&](CObjectType* o) {
        if (found < 0 && o->m_pName && strcmp(o->m_pName, name) == 0) found = o->m_index;
    });
    return found;
}

void Object_ListIndices(std::vector<int32_t>& out) {
    const size_t prefix = strlen(OBJECT_INTERNAL_NAME);
    ForEachType([&](CObjectType* o) {
        if (o->m_pName && strncmp(o->m_pName, OBJECT_INTERNAL_NAME, prefix) != 0) out.push_back(o->m_index);
    });
}

void Object_ForEach(void (*visit)(CObjectType* object, void* context), void* context) {
    ForEachType([&](CObjectType* o) { visit(o, context); });
}

int32_t Object_Number() {
    if (!g_Table) return 0;
    return g_Table->internalIndex >= 0 ? g_Table->internalIndex + 1 : g_Table->recordCount;
}
int32_t Object_InternalIndex() {
    return g_Table ? g_Table->internalIndex : -1;
}
bool Object_HasManagedObjects() {
    return g_Table && g_Table->managed;
}
bool Object_Prepare() {
    return true;
}

void Object_SetHasManagedObjects() {
    Table().managed = true;
}

void Object_AddInternalObject(int32_t recordCount) {
    ObjectTable& table = Table();
    table.recordCount = recordCount;
    auto* internal = new CObjectType(recordCount);
    internal->SetName((std::string(OBJECT_INTERNAL_NAME) + std::to_string(recordCount)).c_str());
    Object_Insert(internal);
    table.internalIndex = recordCount;
}

// --- completing the event tables ---------------------------------------------------------------------

namespace {

bool LinkParents() {
    ForEachType([](CObjectType* o) {
        if (o->m_parentIndex < 0 || o->m_parentIndex > 99999) return;
        CObjectType* parent = Object_FindByIndex(o->m_parentIndex);
        if (!parent) return;
        o->m_pParent = parent;
        parent->m_children.Insert(o->m_index, o);
    });
    // Every later walk up the links ends only when they hold no cycle.
    const int32_t limit = g_Table->count;
    int32_t looped = -1;
    ForEachType([&](CObjectType* o) {
        int32_t steps = 0;
        for (CObjectType* a = o->m_pParent; a && looped < 0; a = a->m_pParent) {
            if (a == o || ++steps > limit) looped = o->m_index;
        }
    });
    if (looped < 0) return true;
    ForEachType([](CObjectType* o) {
        o->m_pParent = nullptr;
        o->m_children.Destroy();
    });
    const char* name = Object_GetName(looped);
    return DataFile_Error("object %d (\"%s\") is among its own ancestors", looped, name ? name : "");
}

void Inherit(CObjectType* o) {
    for (CObjectType* a = o->m_pParent; a; a = a->m_pParent) {
        a->m_events.ForEach([o](int64_t key, CEvent* event) {
            if (!o->m_events.Contains(key)) o->m_events.Insert(key, event);
        });
    }
}

bool IsCollision(int64_t key) {
    return static_cast<int32_t>(static_cast<uint64_t>(key) >> 32) == EVENT_COLLISION;
}
int32_t TargetOf(int64_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(key));
}

// Enters the event under every descendant of the target for which the type has no collision
// event of its own; a descendant it has one for is passed over together with its descendants.
void ExpandToDescendants(CObjectType* o, CEvent* event, CObjectType* target) {
    std::vector<CObjectType*> pending{target};
    while (!pending.empty()) {
        CObjectType* t = pending.back();
        pending.pop_back();
        t->m_children.ForEach([&](int32_t index, CObjectType* child) {
            const int64_t key = Event_Key(EVENT_COLLISION, index);
            if (o->m_events.Contains(key)) return;
            o->m_events.Insert(key, event);
            pending.push_back(child);
        });
    }
}

void ExpandCollisions(CObjectType* type) {
    // Ancestors first, each type once.
    std::vector<CObjectType*> chain;
    for (CObjectType* o = type; o && !(o->m_flags & OBJECT_FLAG_EVENTS_EXPANDED); o = o->m_pParent)
        chain.push_back(o);
    std::vector<std::pair<int64_t, CEvent*>> collected;
    collected.reserve(256);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        CObjectType* o = *it;
        collected.clear();
        o->m_events.ForEach([&](int64_t key, CEvent* event) {
            if (!IsCollision(key)) return;
            CObjectType* target = Object_FindByIndex(TargetOf(key));
            if (target && target->m_children.Count() > 0) collected.emplace_back(key, event);
        });
        for (const auto& [key, event] : collected)
            ExpandToDescendants(o, event, Object_FindByIndex(TargetOf(key)));
        if (CObjectType* parent = o->m_pParent) {
            parent->m_events.ForEach([o](int64_t key, CEvent* event) {
                if (IsCollision(key) && Object_Exists(TargetOf(key)) && !o->m_events.Contains(key))
                    o->m_events.Insert(key, event);
            });
        }
        o->m_flags |= OBJECT_FLAG_EVENTS_EXPANDED;
    }
}

} // namespace

bool Object_CompleteTables() {
    if (!g_Table) return true;
    const int64_t start = Timing_Time();
    if (!LinkParents()) return false;
    ForEachType(Inherit);
    ForEachType(ExpandCollisions);
    g_pDebugConsole->Output("Collision Event time(microsecs)=%ld\n",
                            static_cast<long>(Timing_Time() - start));
    return true;
}

void Object_FreeAll() {
    if (!g_Table) return;
    // The internal object first, then every type in table order.
    if (CObjectType* internal = Object_FindByIndex(g_Table->internalIndex)) {
        ObjectNode* n = FindNode(internal->m_index);
        n->object = nullptr;
        delete internal;
    }
    for (ObjectBucket& bucket : g_Table->buckets) {
        for (ObjectNode* n = bucket.first; n;) {
            ObjectNode* next = n->next;
            delete n->object;
            delete n;
            n = next;
        }
        bucket = ObjectBucket{};
    }
    delete g_Table;
    g_Table = nullptr;
}
