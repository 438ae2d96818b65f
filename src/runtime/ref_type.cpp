#include "runtime/ref_type.h"

#include <cstring>

namespace {
struct RefTypeRow {
    const char* name;
    int32_t code;
};
// Searched in this order, by name and by code.
constexpr RefTypeRow kRefTypes[32] = {
    {"instance", REFTYPE_INSTANCE},
    {"ds_list", REFTYPE_DS_LIST},
    {"ds_map", REFTYPE_DS_MAP},
    {"ds_grid", REFTYPE_DS_GRID},
    {"ds_queue", REFTYPE_DS_QUEUE},
    {"ds_stack", REFTYPE_DS_STACK},
    {"ds_priority", REFTYPE_DS_PRIORITY},
    {"object", REFTYPE_OBJECT},
    {"sprite", REFTYPE_SPRITE},
    {"sound", REFTYPE_SOUND},
    {"room", REFTYPE_ROOM},
    {"path", REFTYPE_PATH},
    {"script", REFTYPE_SCRIPT},
    {"font", REFTYPE_FONT},
    {"timeline", REFTYPE_TIMELINE},
    {"shader", REFTYPE_SHADER},
    {"sequence", REFTYPE_SEQUENCE},
    {"animcurve", REFTYPE_ANIMCURVE},
    {"particle_system_resource", REFTYPE_PARTICLE_SYSTEM_RESOURCE},
    {"dbgref", REFTYPE_DBGREF},
    {"particle_system_instance", REFTYPE_PARTICLE_SYSTEM_INSTANCE},
    {"particle_emitter", REFTYPE_PARTICLE_EMITTER},
    {"particle_type", REFTYPE_PARTICLE_TYPE},
    {"buffer", REFTYPE_BUFFER},
    {"vertex_buffer", REFTYPE_VERTEX_BUFFER},
    {"vertex_format", REFTYPE_VERTEX_FORMAT},
    {"surface", REFTYPE_SURFACE},
    {"time_source", REFTYPE_TIME_SOURCE},
    {"layer", REFTYPE_LAYER},
    {"flexpanel", REFTYPE_FLEXPANEL},
    {"tilemap", REFTYPE_TILEMAP},
    {"tileset", REFTYPE_TILESET},
};
} // namespace

const char* RefType_Name(int32_t code) {
    for (const RefTypeRow& row : kRefTypes)
        if (row.code == code) return row.name;
    return "unknown";
}

int32_t RefType_FromName(const char* text) {
    if (!text) return -1;
    for (const RefTypeRow& row : kRefTypes)
        if (std::strcmp(row.name, text) == 0) return row.code;
    return -1;
}
