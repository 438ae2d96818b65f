// The asynchronous delivery of the step and the script callbacks queued by the debug overlay.
#pragma once

#include <cstdint>

struct RValue;

// Holding "HttpMutex" for the whole delivery (events included): runs the queued script callbacks,
// then walks the request list. A record in progress gets HTTP (62) with a map of "id", "status" 1,
// "url", "contentLength" and "sizeDownloaded" and stays; a completed record is unlinked, its
// process routine makes the async_load map and names the event, which runs on every instance that
// has it; then the map is destroyed, the clean-up runs, the record is deleted and the walk starts
// again from the head. A script exception leaving an event releases the mutex, destroys the map
// and disposes of the record before it passes on to the caller.
void ProcessAsyncRequests();
// Other event `subtype` (60 to 64, 67 to 75 or 80; anything else does nothing) to every instance
// that has it, through PerformEventDirect.
void PerformAsyncEvent(int32_t subtype);
// Appends a callback to the queue: called at the next delivery with the global object as self and
// other and one argument, the value parsed from the text as JSON (the number 0 when the text is
// null). The text is released (memory manager) after parsing.
void QueueScriptCallback(const RValue& callback, char* text);
// Callbacks waiting (tests).
int32_t ScriptCallbackQueue_Count();
