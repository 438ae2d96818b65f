#include "sequence/object_path_stack.h"

#include <cstddef>

namespace {

std::vector<const void*>& Stack() {
    static auto* stack = new std::vector<const void*>(); // lives for the process
    return *stack;
}

uint32_t HashOf(const std::vector<const void*>& objects) {
    uint32_t h = 0;
    for (size_t k = 0; k < objects.size(); ++k) {
        const auto w = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(objects[k]));
        const uint32_t r = static_cast<uint32_t>((k + 7) % 32);
        // r is 7..31, so neither shift reaches 32.
        h ^= (w << (31 - r)) | (w >> r);
    }
    return h & 0x7FFFFFFFu;
}

} // namespace

uint32_t TrackPath::Hash() const {
    return HashOf(objects);
}

void ObjectPathStack_Push(const void* object) {
    Stack().push_back(object);
}

void ObjectPathStack_Pop() {
    if (!Stack().empty()) Stack().pop_back();
}

int32_t ObjectPathStack_Depth() {
    return static_cast<int32_t>(Stack().size());
}

TrackPath ObjectPathStack_Copy() {
    return TrackPath{Stack()};
}

uint32_t ObjectPathStack_Hash() {
    return HashOf(Stack());
}
