// Script arrays: RValueArray records held by array values (kind 2).
//
// The record's storage belongs to its collected wrapper (GCArrayThing), so an array lives until the
// collector finds the wrapper unreachable. While copy-on-write is on (game option flag bit 29, on
// by default) arrays also carry a reference count and an owner stamp: a write through a value that
// does not own a shared array first makes a private copy.
#pragma once

#include <cstdint>

#include "runtime/value.h"

struct RValueArray {
    GCArrayThing* wrapper;  // the collected object that owns this record
    RValue* items;          // capacity x RValue, or null; slots added by growth are zero (the number 0)
    int64_t ownerStamp;     // copy-on-write owner; 0 = none yet
    int32_t refCount;       // values holding the array, counted only while copy-on-write is on
    uint32_t flags;         // ARRAY_FLAG_*
    int32_t length;
    int32_t capacity;
};

constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 0x1;
constexpr uint32_t ARRAY_FLAG_GROW_BY_HALF = 0x2;

extern bool g_ArrayCopyOnWrite;
extern int64_t g_CurrentArrayOwner;

// A new empty array with its wrapper; reference count 1 and owner stamp 0 while copy-on-write is on.
RValueArray* Array_Create();
// Sets length and capacity to exactly `count` elements (new slots zero).
void Array_SetLength(RValueArray* array, int32_t count);
