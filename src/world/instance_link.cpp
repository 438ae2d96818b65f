#include "world/instance_link.h"

#include <cstddef>

#include "world/instance.h"

namespace {

// CInstance is not standard-layout (it is polymorphic), but it has no virtual bases, so the
// offset of its link array is fixed and offsetof gives it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kLinksOffset = offsetof(CInstance, m_links);
#pragma GCC diagnostic pop

CInstance* InstanceOf(const CInstanceLinkList* list, const CInstanceLink* link) {
    const char* first = reinterpret_cast<const char*>(link - list->slot);
    return reinterpret_cast<CInstance*>(const_cast<char*>(first) - kLinksOffset);
}

} // namespace

void InstanceLink_Init(CInstanceLink* link) {
    link->next = link;
    link->previous = link;
    link->list = nullptr;
}

void InstanceLink_Unlink(CInstanceLink* link) {
    if (!link->list) return;
    link->previous->next = link->next;
    link->next->previous = link->previous;
    InstanceLink_Init(link);
}

void InstanceLinkList_Init(CInstanceLinkList* list, InstanceLinkSlot slot) {
    list->sentinel.next = &list->sentinel;
    list->sentinel.previous = &list->sentinel;
    list->sentinel.list = list;
    list->slot = slot;
}

void InstanceLinkList_PushFront(CInstanceLinkList* list, CInstance* instance) {
    CInstanceLink* link = &instance->m_links[list->slot];
    InstanceLink_Unlink(link);
    link->next = list->sentinel.next;
    link->previous = &list->sentinel;
    list->sentinel.next->previous = link;
    list->sentinel.next = link;
    link->list = list;
}

bool InstanceLinkList_Contains(const CInstanceLinkList* list, const CInstance* instance) {
    return instance->m_links[list->slot].list == list;
}

CInstance* InstanceLinkList_First(const CInstanceLinkList* list) {
    const CInstanceLink* first = list->sentinel.next;
    return first == &list->sentinel ? nullptr : InstanceOf(list, first);
}

CInstance* InstanceLinkList_Next(const CInstanceLinkList* list, const CInstance* instance) {
    const CInstanceLink* next = instance->m_links[list->slot].next;
    return next == &list->sentinel ? nullptr : InstanceOf(list, next);
}

void InstanceLinkList_Clear(CInstanceLinkList* list) {
    while (list->sentinel.next != &list->sentinel) InstanceLink_Unlink(list->sentinel.next);
}

int32_t InstanceLinkList_Count(const CInstanceLinkList* list) {
    int32_t count = 0;
    for (const CInstanceLink* l = list->sentinel.next; l != &list->sentinel; l = l->next) ++count;
    return count;
}
