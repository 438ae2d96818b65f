// The timeline built-ins: timeline_exists, timeline_get_name, timeline_add, timeline_delete,
// timeline_moment_clear, timeline_clear, timeline_moment_add_script, timeline_size and
// timeline_max_moment.
//
// The timeline table belongs to the host, above the built-ins: it hands its operations over through
// TimelineTable_SetHooks when it makes its table. Until then every timeline is missing.
#pragma once

#include <cstdint>

// The table's operations by timeline index; an index outside the table or an empty slot is missing.
struct TimelineTableHooks {
    int32_t (*number)(); // slots, empty ones included
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index); // "<undefined>" when missing
    int32_t (*add)();                   // the new index
    bool (*remove)(int32_t index);      // false when missing
    void (*clear)(int32_t index);
    int32_t (*momentCount)(int32_t index); // -1 when missing
    int32_t (*lastTime)(int32_t index);    // the last moment's time; 0 without moments; -1 missing
    void (*addScript)(int32_t index, int32_t time, int32_t script);
    void (*clearMoment)(int32_t index, int32_t time);
};
void TimelineTable_SetHooks(const TimelineTableHooks& hooks);

// Registers them (the timeline family of the "Resource.." group).
void TimelineFunctions_Register();
