// Destroying instances by id, object or all (instance_destroy and what other code destroys).
#pragma once

#include <cstdint>

class BRObjectBase;

// Destroys every active instance the id names (an instance id; LEAST(builtins): objects and all
// come with the instance built-ins) that is neither deactivated nor already marked; with
// runDestroy set through the full destroy path (Destroy and CleanUp events), else only marked.
void DestroyInstances(BRObjectBase* self, BRObjectBase* other, int32_t id, bool runDestroy, bool flag);

// Hands the layer code its instance destruction (start-up).
void Builtins_RegisterLayerHooks();
