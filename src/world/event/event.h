// Events: the numbering of event kinds and CEvent, the event record an object type holds for each
// of its events (and a timeline for each moment).
#pragma once

#include <cstdint>

class BRObjectBase;
class CCode;
class FileView;

// Event types: the list at position t of an object's data-file record holds type t.
// (type, subtype) pairs of 32-bit integers; type 11 has no sender.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4, // subtype: the other object's index
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};
constexpr int32_t EVENT_TYPE_COUNT = 15;

// Step subtypes.
enum StepEventSubtype : int32_t {
    STEP_NORMAL = 0,
    STEP_BEGIN = 1,
    STEP_END = 2,
};

// Draw subtypes, as the room drawing sends them.
enum DrawEventSubtype : int32_t {
    EVENT_DRAW_NORMAL = 0,
    EVENT_DRAW_GUI = 64,
    EVENT_DRAW_BEGIN = 72,
    EVENT_DRAW_END = 73,
    EVENT_DRAW_GUI_BEGIN = 74,
    EVENT_DRAW_GUI_END = 75,
    EVENT_DRAW_PRE = 76,
    EVENT_DRAW_POST = 77,
};

// Subtypes of Other (OtherEventSubtype), with the names reports and the debugger show.
enum OtherEventSubtype : int32_t {
    OTHER_OUTSIDE_ROOM = 0,       // "Outside Room"
    OTHER_INTERSECT_BOUNDARY = 1, // "Intersect Boundary"
    OTHER_GAME_START = 2,
    OTHER_GAME_END = 3,
    OTHER_ROOM_START = 4,
    OTHER_ROOM_END = 5,
    OTHER_NO_MORE_LIVES = 6,
    OTHER_ANIMATION_END = 7,
    OTHER_END_OF_PATH = 8,
    OTHER_NO_MORE_HEALTH = 9,
    OTHER_USER0 = 10, // "User Defined 0" .. 15 at 25
    OTHER_CLOSE_BUTTON = 30,
    OTHER_OUTSIDE_VIEW0 = 40,  // "Outside View 0" .. 7 at 47
    OTHER_BOUNDARY_VIEW0 = 50, // "Boundary View 0" .. 7 at 57
    OTHER_ANIMATION_UPDATE = 58,
    OTHER_ANIMATION_EVENT = 59, // skeleton animation event
    OTHER_ASYNC_IMAGE_LOADED = 60,
    OTHER_ASYNC_SOUND_LOADED = 61,
    OTHER_ASYNC_HTTP = 62,
    OTHER_ASYNC_DIALOG = 63,
    OTHER_ASYNC_UNNAMED = 64,
    OTHER_ASYNC_CLOUD = 67,
    OTHER_ASYNC_NETWORKING = 68,
    OTHER_ASYNC_STEAM = 69,
    OTHER_ASYNC_SOCIAL = 70,
    OTHER_ASYNC_PUSH = 71,
    OTHER_ASYNC_SAVE_LOAD = 72,
    OTHER_ASYNC_AUDIO_RECORDING = 73,
    OTHER_ASYNC_AUDIO_PLAYBACK = 74,
    OTHER_ASYNC_SYSTEM = 75,
    OTHER_BROADCAST_MESSAGE = 76,
    OTHER_ROLLBACK_START = 77,
    OTHER_ROLLBACK_EVENT = 78,
    OTHER_WALLPAPER_CONFIG = 79,
    OTHER_ASYNC_AUDIO_PLAYBACK_ENDED = 80,
    OTHER_WALLPAPER_SUBSCRIPTION = 81,
};

// The subtypes the asynchronous delivery accepts: 60 to 64, 67 to 75 and 80.
inline bool Event_IsAsyncSubtype(int32_t subtype) {
    return (subtype >= 60 && subtype <= 64) || (subtype >= 67 && subtype <= 75) || subtype == 80;
}

// The key of an event in an object's event map: type in the high 32 bits, subtype in the low.
inline int64_t Event_Key(int32_t type, int32_t subtype) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32 |
                                static_cast<uint32_t>(subtype));
}

class CEvent {
public:
    // Binds the code from an action list at a file offset: a count, then offsets of 36-byte
    // action records of which only the first is used (0: no action); the record's word at 32 is
    // the code index (-1: no code). The code entry is the code table's. False (reported) when the
    // list or its record lies outside the file.
    bool Load(const FileView& view, uint64_t actionList);
    // Runs the code with self and other, the result dropped; nothing without code.
    void Execute(BRObjectBase* self, BRObjectBase* other) const;

    CCode* m_code = nullptr; // not owned: an entry of the code table
    int32_t m_owner = -1;    // index of the object type that defines the event
};
