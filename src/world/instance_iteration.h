// The world's side of the instance iterator (runtime/instance_iterator.h): the walks over an object
// type's family list, the changed-object list, the pending activation set and the current room's
// active and deactivated lists. World_RegisterHooks hands them to g_InstanceIteratorHooks.
#pragma once

struct InstanceIterator;
class BRObjectBase;

void InstanceIteration_Start(InstanceIterator* iterator);
BRObjectBase* InstanceIteration_Current(InstanceIterator* iterator);
void InstanceIteration_Advance(InstanceIterator* iterator);
bool InstanceIteration_Excluded(const BRObjectBase* instance);
