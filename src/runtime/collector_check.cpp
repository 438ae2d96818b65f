// The heap check: walks the object table and verifies the collector's invariants.
//
//  - slots: table[s] == o <=> o->m_slot == s <=> occupancy bit s; the used count matches;
//  - every live object has a kind 0..29, a generation 0..4, a slot inside its generation's range
//    and no reuse-list links;
//  - every remembered-set member is live and carries flag 0x20;
//  - every reference a live object holds (prototype, variables, array elements, container members,
//    weak references, method values) points at a live object, and an older holder of a younger
//    object is in the remembered sets from the younger one's generation to its own (the barrier's
//    invariant);
//  - outside marking the mark stack is empty and no object is flagged as queued.
#include <cstdio>
#include <string>

#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"
#include "runtime/script_ref.h"
#include "runtime/variable_map.h"

namespace {

std::string g_Failure;

bool Fail(const char* format, const void* object, long a = 0, long b = 0) {
    char text[256];
    snprintf(text, sizeof text, format, object, a, b);
    g_Failure = text;
    return false;
}

bool IsLive(const BRObjectBase* object) {
    const ObjectSlotTable& t = g_ObjectSlotTable;
    return object->m_slot >= 0 && object->m_slot < t.capacity && t.slots[object->m_slot] == object;
}

bool InSet(int32_t generation, BRObjectBase* object) {
    return g_GC.generations[generation].rememberedSet->Contains(object);
}

bool CheckReference(BRObjectBase* holder, BRObjectBase* held) {
    if (!held) return true;
    if (!IsLive(held)) return Fail("object %p holds an object outside the object table", holder);
    if (!g_GC.enabled || held->m_generation >= holder->m_generation) return true;
    for (int32_t g = held->m_generation; g < holder->m_generation; ++g) {
        if (!InSet(g, holder)) {
            return Fail("object %p of generation %ld is held by an older object not remembered by generation "
                        "%ld",
                        held, held->m_generation, g);
        }
    }
    return true;
}

BRObjectBase* HeldObject(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_ARRAY:
        return value->pArray ? value->pArray->wrapper : nullptr;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        return value->pObj;
    default:
        return nullptr;
    }
}

bool CheckReferences(BRObjectBase* object) {
    if (!CheckReference(object, object->m_prototype)) return false;
    if (VariableMap* map = object->m_variables) {
        int32_t live = 0;
        for (int32_t i = 0; i < map->m_capacity; ++i) {
            if (map->m_entries[i].hash <= 0) continue;
            ++live;
            if ((object->m_flags & OBJFLAG_NO_HELD_REFS) && Kind_IsDropped(map->m_entries[i].cell->kind))
                return Fail("object %p: a variable holds a reference its flags say it has none of", object);
            if (!CheckReference(object, HeldObject(map->m_entries[i].cell))) return false;
        }
        if (live != map->m_count)
            return Fail("object %p: variable map count %ld, live entries %ld", object, map->m_count, live);
    }
    for (uint32_t i = 0; i < object->m_weakRefCount; ++i) {
        CWeakRef* weakRef = object->m_weakRefs[i];
        if (!CheckReference(object, weakRef)) return false;
        if (weakRef->m_target != object)
            return Fail("weak reference %p in the array of another target", weakRef);
    }
    switch (object->m_objectKind) {
    case OBJECT_KIND_ARRAY: {
        const RValueArray* array = static_cast<GCArrayThing*>(object)->m_array;
        if (!array) break;
        if (array->wrapper != object) return Fail("array wrapper %p does not own its record", object);
        for (int32_t i = 0; i < array->length; ++i) {
            if (!CheckReference(object, HeldObject(&array->items[i]))) return false;
        }
        break;
    }
    case OBJECT_KIND_CONTAINER: {
        auto* container = dynamic_cast<GCObjectContainer*>(object);
        if (!container) break; // a collector proxy of another subsystem
        bool ok = true;
        container->m_set->ForEach([&](BRObjectBase* member, BRObjectBase*) {
            if (ok) ok = CheckReference(object, member);
        });
        if (!ok) return false;
        break;
    }
    case OBJECT_KIND_SCRIPTREF: {
        auto* method = static_cast<CScriptRef*>(object);
        if (!CheckReference(object, HeldObject(&method->m_scope))) return false;
        if (!CheckReference(object, HeldObject(&method->m_boundSelf))) return false;
        if (!CheckReference(object, method->m_staticStruct)) return false;
        break;
    }
    case OBJECT_KIND_WEAKREF: {
        BRObjectBase* target = static_cast<CWeakRef*>(object)->m_target;
        if (target && !IsLive(target)) return Fail("weak reference %p targets a freed object", object);
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace

bool GC_CheckHeap(const char** message) {
    g_Failure.clear();
    GC_EnsureGenerations();
    bool ok = [] {
        const ObjectSlotTable& t = g_ObjectSlotTable;
        int32_t used = 0;
        for (int32_t s = 0; s < t.capacity; ++s) {
            BRObjectBase* object = t.slots[s];
            const bool bit = (t.bitmap[s >> 5] >> (s & 31)) & 1u;
            if (bit != (object != nullptr))
                return Fail("slot %p: occupancy bit %ld, object present %ld", nullptr, bit,
                            object != nullptr);
            if (!object) continue;
            ++used;
            if (object->m_slot != s)
                return Fail("object %p in slot %ld records slot %ld", object, s, object->m_slot);
            if (object->m_objectKind < 0 || object->m_objectKind >= OBJECT_KIND_COUNT)
                return Fail("object %p has kind %ld", object, object->m_objectKind);
            if (object->m_generation < 0 || object->m_generation >= GC_GENERATION_COUNT) {
                return Fail("object %p has generation %ld", object, object->m_generation);
            }
            const GCGeneration& G = g_GC.generations[object->m_generation];
            if (g_GC.enabled && (s < G.lowestSlot || s > G.highestSlot)) {
                return Fail("object %p in slot %ld lies outside its generation's range (generation %ld)",
                            object, s, object->m_generation);
            }
            if (object->m_next || object->m_previous)
                return Fail("live object %p is linked on a reuse list", object);
            if (g_GC.state == GC_STATE_IDLE && (object->m_flags & OBJFLAG_ON_MARK_STACK)) {
                return Fail("object %p is flagged as queued outside marking", object);
            }
            // A condemned object waits for the sweep in progress: what it holds may be gone already.
            if (!GC_IsCondemned(object) && !CheckReferences(object)) return false;
        }
        if (used != t.used)
            return Fail("table %p: used count %ld, occupied slots %ld", nullptr, t.used, used);
        for (int32_t g = 0; g < GC_GENERATION_COUNT; ++g) {
            bool fine = true;
            g_GC.generations[g].rememberedSet->ForEach([&](BRObjectBase* member, BRObjectBase*) {
                if (!fine) return;
                if (!IsLive(member))
                    fine = Fail("remembered set %p of generation %ld holds a freed object", nullptr, g);
                else if (!(member->m_flags & OBJFLAG_REMEMBERED_OWN))
                    fine = Fail("remembered object %p lacks flag 0x20", member);
            });
            if (!fine) return false;
        }
        if (g_GC.state == GC_STATE_IDLE && g_GC.markStack.count != 0)
            return Fail("mark stack %p holds %ld entries while idle", nullptr, g_GC.markStack.count);
        return true;
    }();
    if (message) *message = g_Failure.c_str();
    return ok;
}
