// With statements: `with (target) body` runs body once for every target the value designates, with
// self the target and other the self around the statement.
//
// Compiled shape:
//   WithIterator it;
//   if (WithIterator_Begin(&it, &self, &other, &target) > 0) {
//       do { body } while (WithIterator_Next(&it, &self));
//   }
//   WithIterator_End(&it, &self, &other);   // also on the unwinding path (WithIterator_Free)
//
// Visiting order: targets are collected into a list whose first entry is null; the last collected
// target becomes self at once and WithIterator_Next walks the list backwards to the null entry, so
// targets are visited from the last collected to the first.
#pragma once

#include <cstdint>

#include "runtime/value.h"

class BRObjectBase;

struct WithIterator {
    BRObjectBase* savedSelf = nullptr;
    BRObjectBase* savedOther = nullptr;
    BRObjectBase** targets = nullptr; // memory-manager block, entry 0 null; null when none was made
    int32_t cursor = 0;               // the next entry WithIterator_Next takes
};

// Saves self and other and resolves the target -> the number of targets; 0 or less: the body does
// not run and self and other are unchanged. Numbers (and strings, int32, int64, bool, ref) are
// targets: -1 and -6 self, -2 other, -3 every active instance of the current room (-1 without a
// room), -4, -5, -7 and other negatives -1 (-9 reads as -4), -8 0, 0 to 99999 the active instances
// of an object and its descendants, an instance id that instance when active. Undefined: -1. A
// struct or instance: that object. Any other kind reports "invalid with reference".
int32_t WithIterator_Begin(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other,
                           const RValue* target);
// The next target into self -> true; false when done.
bool WithIterator_Next(WithIterator* iterator, BRObjectBase** self);
// Frees the target list and restores the saved self and other.
void WithIterator_End(WithIterator* iterator, BRObjectBase** self, BRObjectBase** other);
// Frees the target list and clears the pointer (a with statement left by an exception).
void WithIterator_Free(WithIterator* iterator);
// Makes the iterator's list of the active instances of object `objectIndex` and its descendants
// (its family list, then the changed-instances list and the pending-instance set; an instance met
// twice keeps its last position) -> the number of targets; the cursor is on the last one.
int32_t WithIterator_CollectObject(WithIterator* iterator, int32_t objectIndex);

// RAII form for hand-written compiled code: Begin in the constructor, End in the destructor.
class WithScope {
public:
    WithScope(BRObjectBase** self, BRObjectBase** other, const RValue* target)
        : self_(self), other_(other), count_(WithIterator_Begin(&iterator_, self, other, target)) {}
    ~WithScope() { WithIterator_End(&iterator_, self_, other_); }
    WithScope(const WithScope&) = delete;
    WithScope& operator=(const WithScope&) = delete;

    bool Any() const { return count_ > 0; }
    bool Next() { return WithIterator_Next(&iterator_, self_); }

private:
    WithIterator iterator_;
    BRObjectBase** self_;
    BRObjectBase** other_;
    int32_t count_;
};
