// Addresses the debugger sends back (structs of command 8, arrays of command 12, the self of a frame
// an exception left) are looked up among the live collected objects before anything is read: an
// address that names none is answered with a none marker and never followed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

class BRObjectBase;
struct RValueArray;

class DebugLiveObjects {
public:
    // The live object at the address (any object kind), or null.
    BRObjectBase* Object(uint64_t address);
    // The array whose record is at the address (its wrapper live), or null.
    RValueArray* Array(uint64_t address);

private:
    void Build();
    bool built_ = false;
    std::unordered_set<uintptr_t> objects_;
    std::unordered_map<uintptr_t, RValueArray*> arrays_;
};

// One object, without building an index.
bool Debug_IsLiveObject(const void* object);
