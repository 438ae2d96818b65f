#include "gfx/image/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "io/file_write.h"
#include "io/load_save_file.h"

namespace {

constexpr int32_t kPathSize = 2048;

// Where the blocks go, and the row table, kept outside the encoder's frame: libpng long-jumps back
// into that frame, after which its own changed locals could not be trusted.
struct PngTarget {
    LoadSaveFile* file;
    int32_t bufferId;
    png_bytep* rows;
};

// Every block libpng produces, in order; a block that does not go out whole fails the write.
void WriteBlock(png_structp png, png_bytep data, png_size_t length) {
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    const auto count = static_cast<int32_t>(length);
    int32_t written = -1;
    if (target->file) {
        written = LoadSaveFile::WriteBytes(target->file, data, 1, count);
    } else if (GetIBuffer(target->bufferId)) {
        // Checked first: the report of a missing buffer must not be raised through libpng.
        written = Buffer_WriteBytes(target->bufferId, data, count);
    }
    if (written != count) png_error(png, "the block could not be written");
}

void FlushNothing(png_structp) {}

void Message(const char* text) {
    g_pDebugConsole->Output("%s", text);
}

// The stages libpng can jump out of. Plain code with trivially destructible locals only, each
// assigned before the first jump point: a jump skips no destructor and finds every local as it was.
bool EncodePng(PngTarget* target, const uint8_t* pixels, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        Message("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        Message("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    volatile bool ok = false; // set only after the last jump point
    if (setjmp(png_jmpbuf(png))) {
        Message("[write_png_file] Error during init_io\n");
    } else {
        png_set_write_fn(png, target, WriteBlock, FlushNothing);
        if (setjmp(png_jmpbuf(png))) {
            Message("[write_png_file] Error during writing header\n");
        } else {
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                         PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            if (setjmp(png_jmpbuf(png))) {
                Message("[write_png_file] Error during writing bytes");
            } else {
                // The header accepted the size: both are positive and within libpng's limits.
                const size_t stride = static_cast<size_t>(width) * 4;
                target->rows = static_cast<png_bytep*>(
                    MemMgr_AllocNoClear(sizeof(png_bytep) * static_cast<uint64_t>(height)));
                for (int32_t y = 0; y < height; ++y)
                    target->rows[y] = const_cast<png_bytep>(pixels + stride * static_cast<size_t>(y));
                png_write_image(png, target->rows);
                if (setjmp(png_jmpbuf(png))) {
                    Message("[write_png_file] Error during end of write");
                } else {
                    png_write_end(png, nullptr);
                    ok = true;
                }
            }
        }
    }
    MemMgr_Free(target->rows);
    target->rows = nullptr;
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

bool write_png_file(const char* fileName, const uint8_t* pixels, int32_t width, int32_t height,
                    int32_t bufferId) {
    if (!pixels) return false;
    PngTarget target{nullptr, bufferId, nullptr};
    if (fileName) {
        char path[kPathSize];
        if (ResolveSavePath(path, kPathSize, fileName) < 0) return false;
        CreateFoldersForPath(path);
        target.file = LoadSaveFile::Open(path, "wb");
        if (!target.file) return false;
    } else if (!GetIBuffer(bufferId)) {
        Buffer_WriteBytes(bufferId, nullptr, 0); // reports the index
        return false;
    }
    const bool encoded = EncodePng(&target, pixels, width, height);
    if (!target.file) return encoded;
    if (!encoded) {
        LoadSaveFile::Abandon(target.file);
        return false;
    }
    // The file reaches the disk here, whole, or not at all.
    return LoadSaveFile::Close(target.file);
}
