#include "runtime/object_base.h"

// Until objects carry variables no object has a callable `toString`.
bool Object_CallToString(BRObjectBase*, RValue*) { return false; }
