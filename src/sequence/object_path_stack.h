// The path of sequence objects being walked (sequences, tracks, keyframes, keys, nested
// sequences), pushed on entering an object and popped on leaving it, and the track paths copied
// from it that name one key as reached from one instance. Main thread only: walks never interleave
// and every push is matched by a pop.
#pragma once

#include <cstdint>
#include <vector>

struct TrackPath {
    std::vector<const void*> objects; // outermost first

    // The rotate-and-xor hash of the references' low 32 bits, its low 31 bits kept.
    uint32_t Hash() const;
    bool operator==(const TrackPath& other) const { return objects == other.objects; }
};

void ObjectPathStack_Push(const void* object);
// Nothing on an empty stack.
void ObjectPathStack_Pop();
int32_t ObjectPathStack_Depth();
TrackPath ObjectPathStack_Copy();
// The current contents' hash, as TrackPath::Hash would give it.
uint32_t ObjectPathStack_Hash();
