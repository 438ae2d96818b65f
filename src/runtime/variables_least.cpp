// Operations of the compiled-code support and variable access that the call layer uses, in their
// least form until those land.
#include "runtime/collector.h"
#include "runtime/js_object.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/static_struct.h"

BRObjectBase* StaticStruct_Create() {
    BRObjectBase* prototype = StructPrototype();
    BRObjectBase* object = BRObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT);
    object->m_className = "[[Method]]";
    object->m_getOwnProperty = JS_OwnLookup;
    object->m_deleteProperty = nullptr;
    object->m_defineOwnProperty = nullptr;
    object->m_prototype = prototype;
    GC_WriteBarrier(object, prototype);
    GlobalObjectContainer_Add(object);
    return object;
}
