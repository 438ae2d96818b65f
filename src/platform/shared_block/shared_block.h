// The shared runner block: 136 bytes of window state that live for a whole chain of games. A game
// change hands the block to the process it starts, so the new game's window opens where the old
// one was; when no change ever happens the block is simply where the window state is kept.
//
// Backing: an anonymous memory file (memfd_create) of 136 bytes mapped shared for writing. The
// descriptor is created close-on-exec; only the game change clears that flag on it, just before
// it starts the next process, which finds the descriptor's number in TORVEX_RUNNER_BLOCK_HANDLE.
//
// Layout (little-endian, offsets fixed; "default" is a fresh start's content):
//   0 client width (640)          4 client height (480)
//   8 window width with frame     12 window height with frame (640 x 480)
//  16 window x                   20 window y (0, 0)
//  24 client width saved on entering full screen   28 height (-1, -1)
//  32 creation style  36 current style  40 style without border  44 style with border (0)
//  48 min width  52 max width  56 min height  60 max height (-1: none)
//  64 focus (1)  65 full screen  66 exclusive full screen active  67 borderless full screen (0)
//  68 unused  72 creator's window handle (8 bytes)  80 main-thread id of the changed-to game
//  84 unused  88 first-frame counter (the changed-to game adds 1 at its first presented frame)
//  92 the old window's placement record (44 bytes, its length field 44)
#pragma once

#include <cstddef>
#include <cstdint>

// Windows window styles as the block stores them.
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000u;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;

// The system's window-placement record (44 bytes).
struct WindowPlacement {
    uint32_t length; // 44
    uint32_t flags;
    uint32_t showCommand;
    int32_t minX, minY;                                       // position when minimised
    int32_t maxX, maxY;                                       // position when maximised
    int32_t normalLeft, normalTop, normalRight, normalBottom; // the restored frame rectangle
};
static_assert(sizeof(WindowPlacement) == 44);

struct SharedRunnerBlock {
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t windowWidth; // with the frame (a game change writes the client width here)
    int32_t windowHeight;
    int32_t windowX; // the window's position; the client area's on the screen after a game change
    int32_t windowY;
    int32_t savedWidth; // the client size to restore on leaving full screen
    int32_t savedHeight;
    uint32_t createStyle; // the style the window was created with, without WS_VISIBLE
    uint32_t currentStyle;
    uint32_t borderlessStyle;
    uint32_t borderStyle;
    int32_t minWidth; // -1: no limit
    int32_t maxWidth;
    int32_t minHeight;
    int32_t maxHeight;
    uint8_t focus;
    uint8_t fullscreen;
    uint8_t exclusiveFullscreen; // full screen without the borderless mode
    uint8_t borderlessFullscreen;
    uint32_t unused68;
    uint64_t windowHandle;
    uint32_t threadId;
    uint32_t unused84;
    uint32_t firstFrameCounter;
    WindowPlacement placement;
};
static_assert(sizeof(SharedRunnerBlock) == 136);
static_assert(offsetof(SharedRunnerBlock, savedWidth) == 24);
static_assert(offsetof(SharedRunnerBlock, createStyle) == 32);
static_assert(offsetof(SharedRunnerBlock, minWidth) == 48);
static_assert(offsetof(SharedRunnerBlock, focus) == 64);
static_assert(offsetof(SharedRunnerBlock, borderlessFullscreen) == 67);
static_assert(offsetof(SharedRunnerBlock, windowHandle) == 72);
static_assert(offsetof(SharedRunnerBlock, threadId) == 80);
static_assert(offsetof(SharedRunnerBlock, firstFrameCounter) == 88);
static_assert(offsetof(SharedRunnerBlock, placement) == 92);

inline constexpr const char* kSharedBlockVariable = "TORVEX_RUNNER_BLOCK_HANDLE";

// The content of a fresh start's block.
void SharedRunnerBlock_SetDefaults(SharedRunnerBlock* block);

// The block every layer reads and writes: the mapped view once the host opened it, else the
// program's own copy of the default block (so it is never null). Main thread only.
extern SharedRunnerBlock* g_pSharedRunnerBlock;
// Set while g_pSharedRunnerBlock is a mapped view whose descriptor can be handed on.
extern bool g_SharedRunnerBlockShared;
// Cleared when the block was inherited from the game that changed to this one.
extern bool g_SharedRunnerBlockFreshStart;
// The mapping's descriptor, -1 without one.
extern int g_SharedRunnerBlockHandle;

namespace platform {

// A new 136-byte memory file mapped for writing -> its descriptor and view; false with the errno
// value in *error when the file cannot be made (*mapFailed false) or mapped (*mapFailed true).
bool SharedBlock_Create(int* handle, SharedRunnerBlock** view, uint32_t* error, bool* mapFailed);
// Maps an inherited block named by the text of the environment variable: plain hexadecimal (at
// most 16 digits) naming an open descriptor of a file of at least 136 bytes -> its view; false with
// an errno value in *error otherwise (EINVAL for a malformed text or a short file), never mapping
// past the end of the file.
bool SharedBlock_MapInherited(const char* text, int* handle, SharedRunnerBlock** view, uint32_t* error);
// Unmaps a view and closes its descriptor.
void SharedBlock_Close(int handle, SharedRunnerBlock* view);

// Lets the descriptor pass to the next started program and names it in the environment ("%llX").
bool SharedBlock_Export(int handle);
// Removes the variable from the environment and makes the descriptor close-on-exec again.
void SharedBlock_ClearExport(int handle);

} // namespace platform
