// Video playback: one video file at a time, decoded on demand into 32-bit RGBA pixels, its sound
// fed to a play queue of the audio engine, a playback clock advanced once per frame.
//
// The single VideoPlayer is made by the first open and kept for the run. Its state word:
//   0 made, nothing open   1 opening   2 playing   5 paused   8 ending   9 closed
// Only a closed player (9) accepts a new open; an open that fails frees the player. Ending (8,
// from video_close or the end of the file) becomes closed in the next Video_Update, which frees
// the sound and the file and posts {"type": "video_end"}; a successful open posts
// {"type": "video_start"}; both as Other event 70.
//
// Times are 100-nanosecond units. The decoder's library is tried at the first open only; when it
// is missing every operation answers as without a player. Main thread only; the state word is
// changed by atomic exchange because the built-ins write it directly.
#pragma once

#include <cstdint>

// Asynchronous event number of "video_start" and "video_end".
constexpr int32_t VIDEO_ASYNC_EVENT = 70;

// States of the player.
enum VideoState : int32_t {
    VIDEO_STATE_NONE = 0,
    VIDEO_STATE_OPENING = 1,
    VIDEO_STATE_PLAYING = 2,
    VIDEO_STATE_PAUSED = 5,
    VIDEO_STATE_ENDING = 8,
    VIDEO_STATE_CLOSED = 9,
};

// video_open, with the path already resolved by the built-in.
void Video_Open(const char* path);
// video_draw: writes the frame due at the playback clock into `destination` (room for width x
// height pixels 0xAABBGGRR; the caller passes the video's own size) -> 1 a new frame was written,
// 2 the current frame still stands (paused, not yet due, no frame), 0 failure or no player.
int32_t Video_ReadFrame(void* destination, int32_t width, int32_t height);
// Once per frame after the Draw section: the volume to the sound, the clock forward by the frame's
// elapsed time while playing, an ending player closed.
void Video_Update();
void Video_SeekTo(double milliseconds);
void Video_SetVolume(double volume);
// 1 without a player or without sound; else the volume while the sound plays, 0 when it does not.
double Video_GetVolume();
void Video_EnableLoop(double enable); // loop = enable > 0.5
int32_t Video_IsLooping();
double Video_GetDuration(); // milliseconds
double Video_GetPosition(); // the current frame's end, milliseconds
double Video_GetStatus();   // 1 opening, 2 playing, 3 paused, else 0
double Video_GetFormat();   // 0
double Video_GetWidth();
double Video_GetHeight();
double Video_IsClosed(); // -1 without a player or closed, else 0

// What video_close, video_pause and video_resume do to the state word: close makes any state but
// closed ending; pause makes playing paused; resume makes paused playing.
void Video_Close();
void Video_Pause();
void Video_Resume();

// The player's state word (-1 without a player) and its sound's play queue (-1 none), for
// the built-ins and tests.
int32_t Video_GetStateWord();
int32_t Video_GetAudioQueue();

// Frees the player and its sound, shuts the decoder down and forgets the library's load, so the
// next open starts afresh (process end, tests changing decoders).
void Video_Shutdown();
