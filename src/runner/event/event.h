// Events: the numbering of event kinds and CEvent, the event record an object type holds for each
// of its events (and a timeline for each moment).
#pragma once

#include <cstdint>

class BRObjectBase;
class CCode;
class FileView;

// Event types: the list at position t of an object's data-file record holds type t.
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,  // subtype: the other object's index
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW_TYPE = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
};

// Subtypes of Other that rooms send.
enum OtherEventSubtype : int32_t {
    OTHER_GAME_START = 2,
    OTHER_GAME_END = 3,
    OTHER_ROOM_START = 4,
    OTHER_ROOM_END = 5,
};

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

    CCode* m_code = nullptr;  // not owned: an entry of the code table
    int32_t m_owner = -1;     // index of the object type that defines the event
};
