// The state of one `with` statement: the self and other it replaced, the targets it runs over and
// the cursor into them. The statement itself (begin, next, end) belongs to the call layer.
#pragma once

class BRObjectBase;

struct WithIterator {
    BRObjectBase* savedSelf;
    BRObjectBase* savedOther;
    BRObjectBase** targets;  // memory-manager block of instance or struct pointers, first entry null
    BRObjectBase** cursor;   // into targets
};
