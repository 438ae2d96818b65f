// Intrusive instance lists: the collision-event list, the bounding-box-dirty list and the with-list
// run through links held in each instance record, so linking and unlinking never allocate.
//
// Invariants: an unlinked link points at itself and its list is null; a list is a sentinel link
// whose next and previous are the first and last member (the sentinel itself when empty). An
// instance is in a list at most once: linking always unlinks first, then inserts at the head.
#pragma once

#include <cstdint>

class CInstance;
struct CInstanceLinkList;

// Which of an instance's three links a list uses, in their record order.
enum InstanceLinkSlot : int32_t {
    INSTANCE_LINK_COLLISION = 0,  // the collision-event list
    INSTANCE_LINK_BBOX_DIRTY = 1, // the bounding-box-dirty list
    INSTANCE_LINK_WITH = 2,       // the instances of an object and its descendants for a with statement
    INSTANCE_LINK_COUNT = 3,
};

struct CInstanceLink {
    CInstanceLink* next;
    CInstanceLink* previous;
    CInstanceLinkList* list;
};

struct CInstanceLinkList {
    CInstanceLink sentinel;
    int32_t slot; // InstanceLinkSlot of the members' link
};

void InstanceLink_Init(CInstanceLink* link);
inline bool InstanceLink_IsLinked(const CInstanceLink* link) {
    return link->list != nullptr;
}
void InstanceLink_Unlink(CInstanceLink* link);

void InstanceLinkList_Init(CInstanceLinkList* list, InstanceLinkSlot slot);
// Unlinks the instance's link from wherever it is, then inserts it at the head of the list.
void InstanceLinkList_PushFront(CInstanceLinkList* list, CInstance* instance);
bool InstanceLinkList_Contains(const CInstanceLinkList* list, const CInstance* instance);
// The first member, or null when empty; the member after an instance, or null at the end.
CInstance* InstanceLinkList_First(const CInstanceLinkList* list);
CInstance* InstanceLinkList_Next(const CInstanceLinkList* list, const CInstance* instance);
// Unlinks every member.
void InstanceLinkList_Clear(CInstanceLinkList* list);
int32_t InstanceLinkList_Count(const CInstanceLinkList* list);
