// The generational collector's entry points used by the value layer.
#pragma once

class BRObjectBase;

// Records that `ref` was stored into `container` (null: the global object container).
void GC_WriteBarrier(BRObjectBase* container, BRObjectBase* ref);
// The innermost collected container being filled by compiled code, or null when none is.
BRObjectBase* GCContainerStack_Top();
void GCContainerStack_Push(BRObjectBase* container);
void GCContainerStack_Pop();
// A value holding `object` was overwritten by undefined: a hint about the object's generation.
void GC_NoteDroppedRef(BRObjectBase* object);
// Queues an object for marking during a collection (the Mark overrides push what they hold).
void GC_PushToMarkStack(BRObjectBase* object, bool force);
