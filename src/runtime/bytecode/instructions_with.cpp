// With blocks: pushenv saves self and other in a record on the value stack and makes the first
// target self; the matching popenv moves to the next target and branches back to the body, or
// restores self and other, removes the record and falls through. pushenv's branch offset points at
// its popenv (taken when there is no target), popenv's back at the body's first instruction.
//
// The record, from the top of the stack down (8-byte words):
//   iteration words   one target:    a zero word
//                     two targets:   the second target, then a zero word (the first is self)
//                     three or more: the marker -1, a cursor into the target list, the list's
//                                    VMWithList (the last target is self; the cursor walks the
//                                    list back to its null entry)
//   saved other
//   saved self
// So two targets are visited in collection order and three or more from the last to the first.
// popenv's exit form (bits 16-23 = 0xF0) leaves the block early: it frees a list, restores self and
// other and removes the whole record without branching.
#include "base/memory_manager.h"
#include "runtime/bytecode/handlers.h"
#include "runtime/bytecode/vm_services.h"
#include "runtime/bytecode_hooks.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"

namespace {

constexpr uint64_t kListMarker = ~uint64_t{0};
constexpr int32_t kMinimumRecord = 24; // a zero word, saved other, saved self

inline uint8_t* Push8(uint8_t* sp, uint64_t word) {
    sp -= 8;
    VM_StoreAs<uint64_t>(sp, word);
    return sp;
}
inline uint64_t Word(const void* pointer) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}

void SetSelf(VMFrame* f, BRObjectBase* self) {
    f->self = self;
    VM_SetRunningSelf(f);
}

// Restores self and other from the record's last two words at sp -> the position above them.
uint8_t* Restore(uint8_t* sp, VMFrame* f) {
    f->other = VM_LoadAs<BRObjectBase*>(sp);
    f->self = VM_LoadAs<BRObjectBase*>(sp + 8);
    VM_SetRunningSelf(f);
    return sp + 16;
}

void FreeList(VMFrame* f, VMWithList* list) {
    for (VMWithList** link = &f->withLists; *link; link = &(*link)->next) {
        if (*link != list) continue;
        *link = list->next;
        break;
    }
    MemMgr_Free(list->targets);
    MemMgr_Free(list);
}

// The record of a block without targets: pc goes to the popenv, which restores and falls through.
uint8_t* Skip(uint8_t* sp, uint32_t word, VMFrame* f) {
    sp = Push8(sp, 0);
    VM_Jump(word, f);
    return sp;
}

// What a target value designates (target -9): a number for a target number, or the object itself.
// -> false when the block has no target.
bool TargetOfValue(const RValue& value, int32_t* target, BRObjectBase** object) {
    switch (value.kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        *target = RValue_ToInt32(&value);
        return true;
    case VALUE_UNDEFINED:
        return false;
    case VALUE_OBJECT:
        *object = value.pObj;
        return value.pObj != nullptr;
    default:
        ReportRuntimeError("invalid with reference");
        return false; // when the reporter returns, the block is skipped
    }
}

} // namespace

void VM_FreeWithLists(VMFrame* frame, int32_t keepDistance) {
    for (VMWithList** link = &frame->withLists; *link;) {
        VMWithList* list = *link;
        if (list->recordDistance <= keepDistance) {
            link = &list->next;
            continue;
        }
        *link = list->next;
        MemMgr_Free(list->targets);
        MemMgr_Free(list);
    }
}

VM_HANDLER(VM_DoPushEnv) {
    BRObjectBase* const self = frame->self;
    BRObjectBase* const other = frame->other;
    if (word & 0x800000u) {
        // A struct on top: its 16 bytes become the saved other and self.
        const RValue value = VM_Load(sp);
        if ((value.kind & KIND_MASK) != VALUE_OBJECT || !value.pObj) {
            VM_ReleaseSlot(sp);
            VM_ReportError(frame, "FOo");
            return sp + 16;
        }
        VM_StoreAs<BRObjectBase*>(sp + 8, self);
        VM_StoreAs<BRObjectBase*>(sp, other);
        sp = Push8(sp, 0);
        frame->other = self;
        SetSelf(frame, value.pObj);
        return sp;
    }

    int32_t target = VM_LoadAs<int32_t>(sp);
    sp += 4;
    BRObjectBase* object = nullptr;
    bool any = true;
    if (target == -9) {
        // The target is the 16-byte value under it.
        struct Taken : RValue {
            ~Taken() { RValue_ReleaseNoexcept(this); }
        } value;
        static_cast<RValue&>(value) = VM_Load(sp);
        VM_StoreUndefined(sp);
        sp += 16;
        any = TargetOfValue(value, &target, &object);
    }
    sp = Push8(sp, Word(self));
    sp = Push8(sp, Word(other));
    if (!any) return Skip(sp, word, frame);
    if (object) {
        sp = Push8(sp, 0);
        frame->other = self;
        SetSelf(frame, object);
        return sp;
    }
    switch (target) {
    case -1: // self
    case -6: // built-in scope
        frame->other = self;
        VM_SetRunningSelf(frame);
        return Push8(sp, 0);
    case -2: // other
        frame->other = self;
        SetSelf(frame, other);
        return Push8(sp, 0);
    case -5:
        VM_ReportError(frame, "Cannot use global in with statement");
        return sp;
    case -7:
        VM_ReportError(frame, "Cannot use local in with statement");
        return sp;
    default:
        break;
    }
    if (target < 0 && target != -3) return Skip(sp, word, frame); // noone and the other negatives

    BRObjectBase** targets = nullptr;
    const int32_t n = g_VMServices.withTargets ? g_VMServices.withTargets(target, &targets) : 0;
    if (n <= 0) {
        MemMgr_Free(targets);
        return Skip(sp, word, frame);
    }
    frame->other = self;
    if (n <= 2) {
        sp = Push8(sp, 0);
        if (n == 2) sp = Push8(sp, Word(targets[2]));
        SetSelf(frame, targets[1]);
        MemMgr_Free(targets);
        return sp;
    }
    auto* list = static_cast<VMWithList*>(MemMgr_AllocNoClear(sizeof(VMWithList)));
    list->targets = targets;
    list->next = frame->withLists;
    frame->withLists = list;
    sp = Push8(sp, Word(list));
    sp = Push8(sp, Word(targets + n)); // the cursor, just past the entries popenv visits
    sp = Push8(sp, kListMarker);
    list->recordDistance = VMFrame_Distance(frame, sp);
    SetSelf(frame, targets[n]);
    return sp;
}

VM_HANDLER(VM_DoPopEnv) {
    const bool exitForm = ((word >> 16) & 0xFF) == 0xF0;
    const uint8_t* top = VMFrame_Top(frame);
    if (top - sp < kMinimumRecord) {
        VM_ReportError(frame, "DoPopEnv :: Execution Error - no with block on the stack");
        return sp;
    }
    const uint64_t first = VM_LoadAs<uint64_t>(sp);
    if (first == kListMarker) {
        auto* list = VM_LoadAs<VMWithList*>(sp + 16);
        if (!exitForm) {
            BRObjectBase** cursor = VM_LoadAs<BRObjectBase**>(sp + 8) - 1;
            VM_StoreAs<BRObjectBase**>(sp + 8, cursor);
            if (*cursor) {
                SetSelf(frame, *cursor);
                VM_Jump(word, frame);
                return sp;
            }
        }
        FreeList(frame, list);
        return Restore(sp + 24, frame);
    }
    if (exitForm) {
        // Past the second target, if any, to the zero word.
        while (VM_LoadAs<uint64_t>(sp) != 0) {
            sp += 8;
            if (top - sp < kMinimumRecord) {
                VM_ReportError(frame, "DoPopEnv :: Execution Error - no with block on the stack");
                return sp;
            }
        }
        return Restore(sp + 8, frame);
    }
    if (first != 0) {
        SetSelf(frame, reinterpret_cast<BRObjectBase*>(static_cast<uintptr_t>(first)));
        VM_Jump(word, frame);
        return sp + 8;
    }
    return Restore(sp + 8, frame);
}
