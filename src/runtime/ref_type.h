// Ref types: the high 32 bits of a ref value (kind 15). Four families:
//   0x1000000 + asset type (object 0 .. tileset 13), 0x2000000 | one bit per data structure,
//   0x4000000 | one bit per run-time object, 0x8000000 + a serial number for other handles.
#pragma once

#include <cstdint>

enum RefType : int32_t {
    REFTYPE_INSTANCE = 0x4000001,
    REFTYPE_DS_LIST = 0x2000001,
    REFTYPE_DS_MAP = 0x2000002,
    REFTYPE_DS_GRID = 0x2000004,
    REFTYPE_DS_QUEUE = 0x2000008,
    REFTYPE_DS_STACK = 0x2000010,
    REFTYPE_DS_PRIORITY = 0x2000020,
    REFTYPE_OBJECT = 0x1000000,
    REFTYPE_SPRITE = 0x1000001,
    REFTYPE_SOUND = 0x1000002,
    REFTYPE_ROOM = 0x1000003,
    REFTYPE_PATH = 0x1000004,
    REFTYPE_SCRIPT = 0x1000005,
    REFTYPE_FONT = 0x1000006,
    REFTYPE_TIMELINE = 0x1000007,
    REFTYPE_SHADER = 0x1000008,
    REFTYPE_SEQUENCE = 0x1000009,
    REFTYPE_ANIMCURVE = 0x100000A,
    REFTYPE_PARTICLE_SYSTEM_RESOURCE = 0x100000B,
    REFTYPE_DBGREF = 0x4000002,
    REFTYPE_PARTICLE_SYSTEM_INSTANCE = 0x4000004,
    REFTYPE_PARTICLE_EMITTER = 0x4000008,
    REFTYPE_PARTICLE_TYPE = 0x4000010,
    REFTYPE_BUFFER = 0x8000001,
    REFTYPE_VERTEX_BUFFER = 0x8000002,
    REFTYPE_VERTEX_FORMAT = 0x8000003,
    REFTYPE_SURFACE = 0x8000004,
    REFTYPE_TIME_SOURCE = 0x8000005,
    REFTYPE_LAYER = 0x8000006,
    REFTYPE_FLEXPANEL = 0x8000007,
    REFTYPE_TILEMAP = 0x100000C,
    REFTYPE_TILESET = 0x100000D,
};

constexpr int32_t REFTYPE_ASSET_BASE = 0x1000000;
inline bool RefType_IsAsset(int32_t refType) {
    return (static_cast<uint32_t>(refType) >> 24) == 0x01;
}

// The row's name, "unknown" when no row has the code.
const char* RefType_Name(int32_t code);
// The code of the first row whose name equals text exactly, -1 when none does.
int32_t RefType_FromName(const char* text);
