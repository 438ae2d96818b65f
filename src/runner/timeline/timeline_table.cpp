#include "runner/timeline/timeline_table.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/data_file.h"
#include "base/memory_manager.h"
#include "builtins/timeline_functions.h"
#include "runner/timeline/timeline.h"
#include "runtime/asset_names.h"

namespace {

constexpr int32_t kAssetTimeline = 7;

struct TimelineName {
    const char* text = nullptr; // null: none
    bool owned = false;         // made at run time: the table's own copy
};

struct TimelineTable {
    std::vector<CTimeLine*> timelines; // null: an empty slot
    std::vector<TimelineName> names;
};

TimelineTable& Table() {
    static TimelineTable* table = new TimelineTable(); // lives for the process
    return *table;
}

void FreeName(TimelineName& name) {
    if (name.owned) MemMgr_Free(const_cast<char*>(name.text));
    name = TimelineName();
}

void FreeSlots() {
    TimelineTable& t = Table();
    for (CTimeLine* timeline : t.timelines) delete timeline;
    for (TimelineName& name : t.names) FreeName(name);
    t.timelines.clear();
    t.names.clear();
}

bool InRange(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(Table().timelines.size());
}

// What the built-ins, which sit below the host, reach the table through.
const TimelineTableHooks kHooks = {
    &TimeLine_Number,
    &TimeLine_Exists,
    &TimeLine_GetName,
    &TimeLine_Add,
    &TimeLine_Delete,
    [](int32_t index) {
        if (CTimeLine* t = TimeLine_Data(index)) t->Clear();
    },
    [](int32_t index) {
        const CTimeLine* t = TimeLine_Data(index);
        return t ? t->MomentCount() : -1;
    },
    [](int32_t index) {
        const CTimeLine* t = TimeLine_Data(index);
        return t ? t->MomentTime(t->MomentCount() - 1) : -1;
    },
    [](int32_t index, int32_t time, int32_t script) {
        if (CTimeLine* t = TimeLine_Data(index)) t->AddScript(time, script);
    },
    [](int32_t index, int32_t time) {
        if (CTimeLine* t = TimeLine_Data(index)) t->ClearMoment(time);
    },
};

} // namespace

void TimeLine_Init() {
    FreeSlots();
    TimelineTable_SetHooks(kHooks);
    Asset_RegisterNameLookup(kAssetTimeline, [](int32_t index) { return TimeLine_GetName(index); });
}

bool TMLN_Load(const DataChunk& chunk) {
    const FileView& v = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("TMLN at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = v.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("TMLN at offset %" PRIu64 " lists %u timelines but holds room for %u",
                              chunk.header, count, (chunk.size - 4) / 4);
    TimelineTable& t = Table();
    for (CTimeLine* timeline : t.timelines) delete timeline;
    t.timelines.assign(count, nullptr);
    for (TimelineName& name : t.names) FreeName(name);
    t.names.assign(count, TimelineName());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = v.U32(chunk.offset + 4 + 4ull * i);
        if (entry == 0) continue;
        if (!v.Has(entry, 8))
            return DataFile_Error("timeline %u's entry at %u lies outside the file", i, entry);
        const char* name = nullptr;
        if (!DataFile_ReadText(entry, "a timeline's name", &name)) return false;
        auto* timeline = new CTimeLine();
        t.timelines[i] = timeline;
        t.names[i].text = name;
        if (!timeline->Load(v, entry)) return false;
    }
    return true;
}

bool TimeLine_PrepareAll() {
    // Every moment of every timeline is accepted: compiled moments need no preparation.
    return true;
}

void TimeLine_Free() {
    FreeSlots();
}

int32_t TimeLine_Add() {
    TimelineTable& t = Table();
    const int32_t index = static_cast<int32_t>(t.timelines.size());
    char text[32];
    const int length = snprintf(text, sizeof text, "__newtimeline%d", index);
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(static_cast<size_t>(length) + 1));
    memcpy(copy, text, static_cast<size_t>(length) + 1);
    t.names.push_back({copy, true});
    t.timelines.push_back(new CTimeLine());
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    TimelineTable& t = Table();
    CTimeLine* timeline = t.timelines[index];
    t.timelines[index] = nullptr;
    delete timeline;
    FreeName(t.names[index]);
    return true;
}

bool TimeLine_Exists(int32_t index) {
    return TimeLine_Data(index) != nullptr;
}

CTimeLine* TimeLine_Data(int32_t index) {
    return InRange(index) ? Table().timelines[index] : nullptr;
}

int32_t TimeLine_Number() {
    return static_cast<int32_t>(Table().timelines.size());
}

int32_t TimeLine_CountUsed() {
    int32_t used = 0;
    for (const CTimeLine* timeline : Table().timelines) used += timeline ? 1 : 0;
    return used;
}

const char* TimeLine_GetName(int32_t index) {
    if (!TimeLine_Exists(index)) return "<undefined>";
    const char* name = Table().names[index].text;
    return name ? name : "<undefined>";
}

int32_t TimeLine_Find(const char* name) {
    if (!name) return -1;
    const TimelineTable& t = Table();
    for (size_t i = 0; i < t.timelines.size(); ++i) {
        if (t.timelines[i] && t.names[i].text && strcmp(t.names[i].text, name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void TimeLine_AllIds(std::vector<int32_t>& ids) {
    const TimelineTable& t = Table();
    for (size_t i = 0; i < t.timelines.size(); ++i) {
        if (t.timelines[i]) ids.push_back(static_cast<int32_t>(i));
    }
}
