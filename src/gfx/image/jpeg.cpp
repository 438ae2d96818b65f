#include "gfx/image/jpeg.h"

// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "gfx/image/decode_job.h"
#include "runtime/error_report.h"

namespace {

using image_detail::AllocBlock;
using image_detail::FreeBlock;

// The standard error manager with a fatal exit that returns to the decoder.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf exit;
    char message[JMSG_LENGTH_MAX];
};

void OnFatal(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->exit, 1);
}

// libjpeg's warnings and traces go to the debug console rather than standard error.
void OnMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX + 1];
    (*info->err->format_message)(info, text);
    strcat(text, "\n");
    image_detail::ConsoleLine(text);
}

// The memory source: the whole block is the buffer.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void SourceNothing(j_decompress_ptr) {}

// Called only once the block is used up: supplies an end-of-image marker, never bytes past the end.
boolean SourceFill(j_decompress_ptr info) {
    info->src->next_input_byte = kEndOfImage;
    info->src->bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = info->src;
    while (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        count -= static_cast<long>(src->bytes_in_buffer);
        SourceFill(info);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void UseMemorySource(jpeg_decompress_struct* info, jpeg_source_mgr* source, const uint8_t* bytes,
                     size_t size) {
    source->next_input_byte = bytes;
    source->bytes_in_buffer = size;
    source->init_source = SourceNothing;
    source->fill_input_buffer = SourceFill;
    source->skip_input_data = SourceSkip;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = SourceNothing;
    info->src = source;
}

// Reads the header, again after each tables-only stream while bytes remain -> false when the read
// suspended or no image header was found.
bool ReadHeader(jpeg_decompress_struct* info, const uint8_t* bytes, size_t size) {
    for (;;) {
        const int result = jpeg_read_header(info, FALSE);
        if (result == JPEG_HEADER_OK) return true;
        if (result != JPEG_HEADER_TABLES_ONLY) return false;
        // A tables-only stream at the end of the block would repeat for ever on the end marker.
        const JOCTET* next = info->src->next_input_byte;
        if (next < bytes || next >= bytes + size) return false;
    }
}

enum class JpegFailure { None, Refused, Fatal };

// Decodes, or with headerOnly reads the output size. Kept free of objects with destructors:
// libjpeg's fatal errors long-jump into it. `message` receives a fatal error's text.
JpegFailure DecodeJpeg(const uint8_t* bytes, size_t size, bool headerOnly, uint32_t** pixelsOut,
                       int32_t* width, int32_t* height, char* message) {
    if (!bytes || size == 0) return JpegFailure::Refused;
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_source_mgr source;
    uint8_t* volatile line = nullptr;
    uint32_t* volatile pixels = nullptr;
    volatile bool created = false;

    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnFatal;
    error.manager.output_message = OnMessage;
    if (setjmp(error.exit)) {
        if (created) jpeg_destroy_decompress(&info);
        FreeBlock(line);
        FreeBlock(pixels);
        memcpy(message, error.message, sizeof error.message);
        return JpegFailure::Fatal;
    }
    jpeg_create_decompress(&info);
    created = true;
    UseMemorySource(&info, &source, bytes, size);
    if (!ReadHeader(&info, bytes, size)) {
        jpeg_destroy_decompress(&info);
        return JpegFailure::Refused;
    }
    jpeg_calc_output_dimensions(&info);
    const int64_t w = info.output_width, h = info.output_height;
    const int components = info.output_components;
    if (!image_detail::SizeAllowed(w, h) || (components != 1 && components != 3 && components != 4)) {
        jpeg_destroy_decompress(&info);
        return JpegFailure::Refused;
    }
    if (!headerOnly) {
        jpeg_start_decompress(&info);
        line = static_cast<uint8_t*>(AllocBlock(uint64_t(w) * uint64_t(components)));
        pixels = image_detail::AllocPixels(w, h, false);
        if (!line || !pixels) {
            jpeg_destroy_decompress(&info);
            FreeBlock(line);
            FreeBlock(pixels);
            return JpegFailure::Refused;
        }
        while (info.output_scanline < info.output_height) {
            const int64_t y = info.output_scanline;
            JSAMPROW row = line;
            if (jpeg_read_scanlines(&info, &row, 1) != 1) {
                // The source never suspends, so this should not happen; the rest stays blank.
                memset(pixels + y * w, 0, uint64_t(h - y) * uint64_t(w) * 4);
                break;
            }
            auto* out = reinterpret_cast<uint8_t*>(pixels + y * w);
            const uint8_t* in = line;
            for (int64_t x = 0; x < w; ++x, out += 4) {
                if (components == 1) {
                    out[0] = out[1] = out[2] = in[x];
                    out[3] = 255;
                } else if (components == 3) {
                    out[0] = in[x * 3];
                    out[1] = in[x * 3 + 1];
                    out[2] = in[x * 3 + 2];
                    out[3] = 255;
                } else {
                    memcpy(out, in + x * 4, 4);
                }
            }
        }
        if (info.output_scanline == info.output_height) jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    FreeBlock(line);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    if (pixelsOut) *pixelsOut = pixels;
    return JpegFailure::None;
}

// What a fatal error does once everything is released: a runtime error on the main thread, a
// console line elsewhere and in background jobs.
void ReportFatal(const char* message, bool mayRaise) {
    if (mayRaise && image_detail::OnMainThread()) {
        ReportRuntimeError("%s", message);
        return;
    }
    char line[JMSG_LENGTH_MAX + 2];
    snprintf(line, sizeof line, "%s\n", message);
    image_detail::ConsoleLine(line);
}

uint32_t* Decode(const void* bytes, size_t size, int32_t* width, int32_t* height, bool mayRaise) {
    *width = *height = -1;
    uint32_t* pixels = nullptr;
    int32_t w = -1, h = -1;
    char message[JMSG_LENGTH_MAX] = "";
    const JpegFailure failure =
        DecodeJpeg(static_cast<const uint8_t*>(bytes), size, false, &pixels, &w, &h, message);
    if (failure == JpegFailure::Fatal) ReportFatal(message, mayRaise);
    if (failure != JpegFailure::None) return nullptr;
    *width = w;
    *height = h;
    return pixels;
}

uint32_t* DecodeForJob(const uint8_t* bytes, size_t size, uint8_t, int32_t* width, int32_t* height) {
    return Decode(bytes, size, width, height, false);
}

} // namespace

uint32_t* JPEG_Decode(const void* bytes, size_t size, int32_t* width, int32_t* height) {
    return Decode(bytes, size, width, height, true);
}

bool JPEG_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height) {
    char message[JMSG_LENGTH_MAX] = "";
    int32_t w = -1, h = -1;
    const JpegFailure failure =
        DecodeJpeg(static_cast<const uint8_t*>(bytes), size, true, nullptr, &w, &h, message);
    if (failure == JpegFailure::Fatal) ReportFatal(message, true);
    if (failure != JpegFailure::None) return false;
    *width = w;
    *height = h;
    return true;
}

bool JPEG_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user,
                      int32_t token, uint8_t option) {
    return ImageJob_Submit(DecodeForJob, bytes, size, callback, user, token, option);
}
