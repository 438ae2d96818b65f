// The video player: opening, the state word and its built-in changes, the per-frame update,
// seeking, volume and the getters. Reading frames is video_player_read.cpp, the sound
// video_player_audio.cpp.
#include "gfx/video_player.h"

#include "base/console.h"
#include "gfx/video_player_hooks.h"
#include "gfx/video_player_internal.h"
#include "io/async_requests.h"
#include "io/ds_map.h"

using namespace platform;

VideoPlayerHooks g_VideoPlayerHooks;
VideoPlayer* g_pVideoPlayer = nullptr;

namespace {

// The decoder's library: 0 not tried, 1 unavailable, 2 loaded.
int32_t g_LibraryState = 0;
VideoDecoder* g_pDecoder = nullptr; // the decoder the library was loaded from

constexpr int64_t kTicksPerMs = 10000;
// Frame sizes beyond a texture's side (and empty ones) are refused like any unsupported type:
// the frame size sizes the caller's pixel block.
constexpr uint32_t kMaxFrameSide = 16384;

bool LoadLibrary() {
    g_pDecoder = VideoDecoder_Get();
    switch (g_pDecoder->Load()) {
    case VideoLibraryLoad::Loaded:
        return true;
    case VideoLibraryLoad::PlatformMissing:
        g_pDebugConsole->Output("Unable to load mfplat.dll, disabling video playback\n");
        return false;
    case VideoLibraryLoad::ReaderMissing:
        g_pDebugConsole->Output("Unable to load mfreadwrite.dll, disabling video playback\n");
        return false;
    case VideoLibraryLoad::Exception:
    default:
        g_pDebugConsole->Output("Exception thrown attempting to load video playback dlls\n");
        return false;
    }
}

void FreePlayer() {
    delete g_pVideoPlayer;
    g_pVideoPlayer = nullptr;
}

} // namespace

void Video_LogFailure(const char* message, VideoResult code) {
    g_pDebugConsole->Output("%s Error: %.2X.\n", message, static_cast<unsigned>(code));
}

void Video_PostEvent(const char* type) {
    PostAsyncEvent(CreateDsMap(1, "type", 0.0, type), VIDEO_ASYNC_EVENT);
}

// ---- Opening ----

void Video_Open(const char* path) {
    if (g_LibraryState == 0) g_LibraryState = LoadLibrary() ? 2 : 1;
    if (g_LibraryState != 2) return;
    if (!g_pVideoPlayer) {
        g_pVideoPlayer = new VideoPlayer();
        g_pDecoder->Startup();
    } else if (g_pVideoPlayer->state.load() != VIDEO_STATE_CLOSED) {
        g_pDebugConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    g_pVideoPlayer->volume = 1.0;
    if (VideoFailed(g_pVideoPlayer->Open(path ? path : ""))) {
        g_pDebugConsole->Output("Video player being freed\n");
        g_pDecoder->Shutdown();
        FreePlayer();
    }
}

VideoResult VideoPlayer::Open(const char* path) {
    audioFormat = {};
    // The source reader.
    VideoResult r = g_pDecoder->CreateSourceReader(path, &reader);
    if (VideoFailed(r)) {
        Video_LogFailure("Failed to create media file source.", r);
        Video_LogFailure("Failed to get file video source.", r);
        return r;
    }

    // The frame size of the first video stream.
    uint32_t w = 0, h = 0;
    r = reader->GetFrameSize(kVideoFirstVideoStream, &w, &h);
    if (VideoFailed(r)) {
        Video_LogFailure("Unable to retrieve frame size from video", r);
        return r;
    }
    if (w == 0 || h == 0 || w > kMaxFrameSide || h > kMaxFrameSide) {
        Video_LogFailure("Failed to set output media type on source reader.", kVideoUnsupported);
        return kVideoUnsupported;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);

    // Video out as 32-bit rows, sound as 16-bit PCM.
    r = reader->SetVideoOutputBGRX(kVideoFirstVideoStream);
    if (VideoFailed(r)) {
        Video_LogFailure("Failed to set output media type on source reader.", r);
        return r;
    }
    r = reader->SetAudioOutputPCM16(kVideoFirstAudioStream);
    if (r != kVideoInvalidStream) { // a file without sound has no first audio stream
        if (VideoFailed(r)) {
            Video_LogFailure("Failed to set output media type on source reader.", r);
            return r;
        }
        r = reader->GetAudioFormat(kVideoFirstAudioStream, &audioFormat);
        if (VideoFailed(r)) Video_LogFailure("Failed to get audio media type", r);
    }

    state.exchange(VIDEO_STATE_OPENING);
    int64_t length = 0;
    if (!VideoFailed(reader->GetDuration(&length))) duration = length;
    uint32_t c = 0;
    if (!VideoFailed(reader->GetCharacteristics(&c))) characteristics = c;
    audioStream = videoStream = -1;
    stride = 0;

    // The streams. Samples come from the first stream of each kind, so that is the one recorded.
    for (int32_t s = 0;; ++s) {
        VideoMajorType type = VideoMajorType::Other;
        r = kVideoOk;
        for (int32_t t = 0;; ++t) {
            r = reader->GetNativeMajorType(s, t, &type);
            if (VideoFailed(r)) break;
            if (type == VideoMajorType::Audio && audioStream < 0) {
                audioStream = s;
                if (!audio) audio = std::make_unique<VideoAudio>();
            } else if (type == VideoMajorType::Video && videoStream < 0) {
                videoStream = s;
            }
        }
        if (r == kVideoInvalidStream) break;
    }

    Video_PostEvent("video_start");
    clock = frameEnd = 0;
    started = false;
    state.exchange(VIDEO_STATE_PLAYING);
    return kVideoOk;
}

// ---- The per-frame update ----

void Video_Update() {
    if (g_pVideoPlayer) g_pVideoPlayer->Update();
}

void VideoPlayer::Update() {
    if (audio) audio->SetVolume(volume);
    if (state.load() == VIDEO_STATE_PLAYING && started) {
        const int64_t elapsed =
            g_VideoPlayerHooks.frameElapsedMicros ? g_VideoPlayerHooks.frameElapsedMicros() : 0;
        clock += elapsed * 10;
    }
    int32_t ending = VIDEO_STATE_ENDING;
    if (state.compare_exchange_strong(ending, VIDEO_STATE_CLOSED)) {
        audio.reset(); // voice stopped, queue and buffers freed
        reader.reset();
        Video_PostEvent("video_end");
    }
}

// ---- The built-ins' changes of state ----

void Video_Close() {
    if (!g_pVideoPlayer) return;
    int32_t s = g_pVideoPlayer->state.load();
    while (s != VIDEO_STATE_CLOSED && !g_pVideoPlayer->state.compare_exchange_weak(s, VIDEO_STATE_ENDING)) {
    }
}

void Video_Pause() {
    int32_t playing = VIDEO_STATE_PLAYING;
    if (g_pVideoPlayer) g_pVideoPlayer->state.compare_exchange_strong(playing, VIDEO_STATE_PAUSED);
}

void Video_Resume() {
    int32_t paused = VIDEO_STATE_PAUSED;
    if (g_pVideoPlayer) g_pVideoPlayer->state.compare_exchange_strong(paused, VIDEO_STATE_PLAYING);
}

// ---- Seeking and volume ----

void Video_SeekTo(double milliseconds) {
    VideoPlayer* p = g_pVideoPlayer;
    if (!p || !p->reader) return;
    if (!(p->characteristics & kVideoCanSeek)) {
        g_pDebugConsole->Output("Error seeking video (No capability)\n");
        return;
    }
    const int64_t position = static_cast<int64_t>(milliseconds * kTicksPerMs);
    const VideoResult r = p->reader->SetPosition(position);
    if (VideoFailed(r)) {
        Video_LogFailure("Error seeking video", r);
        return;
    }
    p->clock = p->frameEnd = position;
}

void Video_SetVolume(double volume) {
    VideoPlayer* p = g_pVideoPlayer;
    if (!p) return;
    p->volume = volume;
    if (p->audio) p->audio->SetVolume(volume);
}

double Video_GetVolume() {
    const VideoPlayer* p = g_pVideoPlayer;
    if (!p || !p->audio) return 1.0;
    return p->audio->VoicePlaying() ? p->volume : 0.0;
}

// ---- The getters ----

void Video_EnableLoop(double enable) {
    if (g_pVideoPlayer) g_pVideoPlayer->loop = enable > 0.5;
}

int32_t Video_IsLooping() {
    return g_pVideoPlayer && g_pVideoPlayer->loop ? 1 : 0;
}

double Video_GetDuration() {
    return g_pVideoPlayer ? static_cast<double>(g_pVideoPlayer->duration) / kTicksPerMs : 0.0;
}

double Video_GetPosition() {
    return g_pVideoPlayer ? static_cast<double>(g_pVideoPlayer->frameEnd) / kTicksPerMs : 0.0;
}

double Video_GetStatus() {
    if (!g_pVideoPlayer) return 0;
    switch (g_pVideoPlayer->state.load()) {
    case VIDEO_STATE_OPENING:
        return 1;
    case VIDEO_STATE_PLAYING:
        return 2;
    case VIDEO_STATE_PAUSED:
        return 3;
    default:
        return 0;
    }
}

double Video_GetFormat() {
    return 0;
}

double Video_GetWidth() {
    return g_pVideoPlayer ? g_pVideoPlayer->width : 0;
}

double Video_GetHeight() {
    return g_pVideoPlayer ? g_pVideoPlayer->height : 0;
}

double Video_IsClosed() {
    return !g_pVideoPlayer || g_pVideoPlayer->state.load() == VIDEO_STATE_CLOSED ? -1 : 0;
}

int32_t Video_GetStateWord() {
    return g_pVideoPlayer ? g_pVideoPlayer->state.load() : -1;
}

int32_t Video_GetAudioQueue() {
    return g_pVideoPlayer && g_pVideoPlayer->audio ? g_pVideoPlayer->audio->queue : -1;
}

void Video_Shutdown() {
    if (g_pVideoPlayer) {
        FreePlayer();
        g_pDecoder->Shutdown();
    }
    g_LibraryState = 0;
    g_pDecoder = nullptr;
}
