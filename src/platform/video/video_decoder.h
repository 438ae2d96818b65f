// Video decoding: the stand-in for the media library and its source reader that the video player
// was written against. A decoder library is loaded once, started, and makes source readers; a
// source reader opens one file, lists its streams, hands out decoded samples one at a time from
// any stream (video as 32-bit B, G, R, X rows, sound as 16-bit signed PCM) and seeks.
//
// Times and durations are 100-nanosecond units from the start of the presentation. Results are
// HRESULT-shaped: 0 on success, negative on failure (the player prints them with "%.2X").
// Backings: FFmpeg (ffmpeg/), a null one that stands for a missing library (null/), and a
// synthetic one whose files are described in memory (synthetic/), which the tests use.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

using VideoResult = int32_t;
inline constexpr VideoResult kVideoOk = 0;
inline constexpr VideoResult kVideoFail = static_cast<VideoResult>(0x80004005);
inline constexpr VideoResult kVideoNotFound = static_cast<VideoResult>(0x80070002);
inline constexpr VideoResult kVideoOutOfMemory = static_cast<VideoResult>(0x8007000E);
inline constexpr VideoResult kVideoInvalidArg = static_cast<VideoResult>(0x80070057);
// The file's container or codec is not one the backing decodes, or a type is refused.
inline constexpr VideoResult kVideoUnsupported = static_cast<VideoResult>(0x80DE0001);
// A stream index (or a first-stream alias) that names no stream.
inline constexpr VideoResult kVideoInvalidStream = static_cast<VideoResult>(0x80DE0002);
// A native type index past the stream's last type.
inline constexpr VideoResult kVideoNoMoreTypes = static_cast<VideoResult>(0x80DE0003);
inline constexpr VideoResult kVideoDecodeError = static_cast<VideoResult>(0x80DE0004);
inline constexpr VideoResult kVideoCannotSeek = static_cast<VideoResult>(0x80DE0005);
// The library is not there (the null backing answers every call with it).
inline constexpr VideoResult kVideoNotAvailable = static_cast<VideoResult>(0x80DE0006);
// The presentation does not know the value asked (a duration of a live source).
inline constexpr VideoResult kVideoNoValue = static_cast<VideoResult>(0x80DE0007);

inline constexpr bool VideoFailed(VideoResult r) {
    return r < 0;
}

// Stream aliases accepted wherever a stream index is.
inline constexpr int32_t kVideoAnyStream = -2;        // ReadSample: the next sample of whichever stream
inline constexpr int32_t kVideoFirstVideoStream = -3; // the lowest-numbered video stream
inline constexpr int32_t kVideoFirstAudioStream = -4; // the lowest-numbered audio stream

enum class VideoMajorType : int32_t { Other = 0, Video = 1, Audio = 2 };

// Source characteristics (GetCharacteristics).
inline constexpr uint32_t kVideoCanSeek = 2;

// ReadSample flags.
inline constexpr uint32_t kVideoEndOfStream = 1;        // every stream has ended; no sample
inline constexpr uint32_t kVideoNewStream = 2;          // a stream appeared
inline constexpr uint32_t kVideoNativeTypeChanged = 4;  // the file's own format changed
inline constexpr uint32_t kVideoCurrentTypeChanged = 8; // the output format (frame size, stride) changed

// The decoded sound's wave format, as a PCM wave header holds it.
struct VideoWaveFormat {
    uint16_t formatTag = 0; // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// One decoded sample. Its bytes stay valid for as long as the sample lives, also after later
// reads, seeks and the end of its reader.
class VideoSample {
public:
    virtual ~VideoSample() = default;
    const uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes at data
    int64_t time = 0;     // presentation time
    int64_t duration = 0; //
};

class VideoSourceReader {
public:
    virtual ~VideoSourceReader() = default;

    // The frame size of a video stream's current type.
    virtual VideoResult GetFrameSize(int32_t stream, uint32_t* width, uint32_t* height) = 0;
    // Decoded video of the stream as 32-bit pixels, bytes B, G, R, X, at its own frame size and rate.
    virtual VideoResult SetVideoOutputBGRX(int32_t stream) = 0;
    // Decoded sound of the stream as interleaved 16-bit signed PCM at its own rate: one channel
    // when the stream has one, else two.
    virtual VideoResult SetAudioOutputPCM16(int32_t stream) = 0;
    // The wave format of an audio stream's output type.
    virtual VideoResult GetAudioFormat(int32_t stream, VideoWaveFormat* format) = 0;
    // Bytes from one row of a video stream's output to the next (negative for rows stored bottom
    // up); computed from the output type when it names none.
    virtual VideoResult GetDefaultStride(int32_t stream, int32_t* stride) = 0;
    // The presentation's length (kVideoNoValue when it has none) and its characteristics.
    virtual VideoResult GetDuration(int64_t* duration) = 0;
    virtual VideoResult GetCharacteristics(uint32_t* characteristics) = 0;
    // The major type of native type `typeIndex` of a stream: kVideoInvalidStream past the last
    // stream, kVideoNoMoreTypes past the stream's last type.
    virtual VideoResult GetNativeMajorType(int32_t stream, int32_t typeIndex, VideoMajorType* type) = 0;
    // The next sample of a stream (kVideoAnyStream: of any selected stream, in decoding order).
    // A success may come without a sample: with kVideoEndOfStream once everything has been read
    // (and again at every later read), or with only type flags. Blocks until decoded.
    virtual VideoResult ReadSample(int32_t stream, int32_t* actualStream, uint32_t* flags, int64_t* timestamp,
                                   std::unique_ptr<VideoSample>* sample) = 0;
    // Moves to a presentation time: the next samples are those due from there on (a source may
    // start a little before, at the picture it decodes from).
    virtual VideoResult SetPosition(int64_t position) = 0;
};

// What trying to load a decoder library found.
enum class VideoLibraryLoad : int32_t {
    Loaded = 0,
    PlatformMissing = 1, // the platform library is missing
    ReaderMissing = 2,   // the source-reader library is missing
    Exception = 3,       // loading threw
};

class VideoDecoder {
public:
    virtual ~VideoDecoder() = default;
    virtual const char* Name() const = 0;
    virtual VideoLibraryLoad Load() = 0;
    // Start-up and shut-down of the library, paired; a reader lives within them.
    virtual VideoResult Startup() = 0;
    virtual void Shutdown() = 0;
    // A reader of the file at a UTF-8 path.
    virtual VideoResult CreateSourceReader(const char* path, std::unique_ptr<VideoSourceReader>* reader) = 0;
};

// The decoder in use: a test's (VideoDecoder_Set), else SKARROW_VIDEO=null or =ffmpeg when set,
// else FFmpeg.
VideoDecoder* VideoDecoder_Get();
// Tests: a backing of their own; null returns to the chosen one.
void VideoDecoder_Set(VideoDecoder* decoder);

VideoDecoder* VideoDecoder_FFmpeg();
VideoDecoder* VideoDecoder_Null();

} // namespace platform
