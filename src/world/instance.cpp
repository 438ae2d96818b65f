#include "world/instance.h"

CInstance::CInstance(float x, float y, int32_t instanceId, int32_t objectIndex, bool addToObjectList)
    : BRObjectBase(0, VALUE_UNSET), id(instanceId) {
    m_objectKind = OBJECT_KIND_INSTANCE;
}
