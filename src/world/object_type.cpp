#include "world/object_type.h"

#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<int32_t, std::unique_ptr<CObjectType>>& Table() {
    static std::unordered_map<int32_t, std::unique_ptr<CObjectType>> table;
    return table;
}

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

}  // namespace

bool ObjectInstanceList::Contains(const CInstance* instance) const {
    for (ObjectInstanceNode* n = first; n; n = n->next) {
        if (n->instance == instance) return true;
    }
    return false;
}

CObjectType::CObjectType(int32_t index) : m_index(index) {}

CObjectType::~CObjectType() {
    delete[] m_pName;
    FreeNodes(m_instances);
    FreeNodes(m_familyInstances);
}

void CObjectType::SetName(const char* name) {
    delete[] m_pName;
    m_pName = nullptr;
    if (!name || !*name) return;
    size_t length = strlen(name);
    m_pName = new char[length + 1];
    memcpy(m_pName, name, length + 1);
}

void CObjectType::AddInstance(CInstance* instance) {
    Append(m_instances, instance);
    for (CObjectType* o = this; o; o = o->m_pParent) Append(o->m_familyInstances, instance);
}

void CObjectType::RemoveInstance(CInstance* instance) {
    RemoveFirst(m_instances, instance);
    for (CObjectType* o = this; o; o = o->m_pParent) RemoveFirst(o->m_familyInstances, instance);
}

void Object_Insert(CObjectType* object) { Table()[object->m_index].reset(object); }

CObjectType* Object_FindByIndex(int32_t index) {
    auto it = Table().find(index);
    return it == Table().end() ? nullptr : it->second.get();
}

bool Object_Exists(int32_t index) { return Object_FindByIndex(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    CObjectType* object = Object_FindByIndex(index);
    return object ? object->m_pName : "<undefined>";
}

void Object_FreeAll() { Table().clear(); }
