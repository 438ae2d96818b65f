// The event being run: written by event dispatch and room start, read by the error reporter and
// by the built-in variables event_type, event_number, event_action and event_object.
#pragma once

#include <cstdint>

// Event type: an event kind 0..14; -2 while a room's creation code runs; -1 while a shader
// compiles; 100000 while a timeline moment runs.
constexpr int32_t EVENT_TYPE_ROOM_CREATION = -2;
constexpr int32_t EVENT_TYPE_SHADER = -1;
constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

extern int32_t g_EventType;
extern int32_t g_EventNumber; // the subtype; a timeline moment's step
extern int32_t g_EventAction; // action number, counted from 0
extern int32_t g_EventObject; // index of the object that defines the event; a timeline's index
extern int32_t g_CurrentRoom; // index of the running room, -1 while none runs

// Set together with event type -1 by the shader code before it reports a compilation error.
extern const char* g_ShaderErrorName;
extern bool g_ShaderErrorIsFragment;

// The header of a runtime error's report by the event being run, followed by the message: the
// error reporter's formatHeader hook (runtime/error_show.h). Writes at most size - 1 characters
// -> the number written. Off the main thread it names the default context, not the dispatch's.
int EventContext_FormatErrorHeader(char* out, int size, const char* message);
