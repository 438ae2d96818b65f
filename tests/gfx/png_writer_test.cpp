// The PNG writer: images into script buffers and save-area files, decoded back; names refused;
// libpng failures reported by stage, with nothing left behind and an earlier file kept whole.
//
// Left for later: a sprite frame written through CSprite::GetFrameImage and read back, once sprite
// images exist (the sprite_save path).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/image/png.h"
#include "gfx/image/png_writer.h"
#include "image_fixtures.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "runtime/error_report.h"

namespace {

using Bytes = std::vector<uint8_t>;

// width x height pixels, each byte a function of its place (noise for the larger ones).
Bytes Pixels(int32_t width, int32_t height, uint32_t seed = 1) {
    Bytes pixels(static_cast<size_t>(width) * height * 4);
    for (uint8_t& b : pixels) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return pixels;
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The length of the PNG at the start of the bytes: up to the end of its IEND chunk (0 if none).
size_t PngLength(const uint8_t* bytes, size_t size) {
    size_t at = 8;
    while (at + 12 <= size) {
        const size_t chunk = 12 + BigEndian(bytes + at);
        if (memcmp(bytes + at + 4, "IEND", 4) == 0) return at + chunk;
        at += chunk;
    }
    return 0;
}

// Decodes a PNG and compares its pixels with the expected ones.
void ExpectDecodesTo(const uint8_t* png, size_t size, const Bytes& pixels, int32_t width, int32_t height) {
    int32_t w = 0, h = 0;
    uint32_t* decoded = PNG_Decode(png, size, false, &w, &h);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    if (w == width && h == height) {
        EXPECT_EQ(memcmp(decoded, pixels.data(), pixels.size()), 0) << "the pixels differ";
    }
    TextureBuffer_Free(decoded);
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_png_writer_XXXXXX";
        root_ = mkdtemp(pattern);
        SaveArea_SetRoot(root_.c_str());
    }
    void TearDown() override {
        SaveArea_SetRoot(nullptr);
        Buffer_FreeAll();
        std::filesystem::remove_all(root_);
    }
    // The names in the save area, files and folders, relative to it.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
            names.push_back(std::filesystem::relative(entry.path(), root_).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string root_;
};

TEST_F(PngWriterTest, AnOpaqueRedPixelMakesAPngWithItsHeaderThatDecodesBack) {
    const Bytes red = {255, 0, 0, 255};
    const int32_t index = BufferManager_CreateBuffer(16, BUFFER_GROW, 1);
    ASSERT_TRUE(write_png_file(nullptr, red.data(), 1, 1, index));
    const IBuffer* b = GetIBuffer(index);
    ASSERT_GE(b->usedSize, 33u);
    const uint8_t* png = b->data;
    EXPECT_EQ(memcmp(png, "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(BigEndian(png + 8), 13u);
    EXPECT_EQ(memcmp(png + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndian(png + 16), 1u); // width
    EXPECT_EQ(BigEndian(png + 20), 1u); // height
    EXPECT_EQ(png[24], 8);              // bit depth
    EXPECT_EQ(png[25], 6);              // colour type: RGBA
    EXPECT_EQ(png[28], 0);              // no interlacing
    EXPECT_EQ(PngLength(png, b->usedSize), b->usedSize);
    EXPECT_EQ(b->position, b->usedSize);
    ExpectDecodesTo(png, b->usedSize, red, 1, 1);
}

TEST_F(PngWriterTest, TwoSavesIntoOneBufferFollowEachOtherFromItsPosition) {
    const int32_t index = BufferManager_CreateBuffer(4, BUFFER_GROW, 1);
    IBuffer* b = GetIBuffer(index);
    b->WriteBytes("abc", 1, 3);
    const Bytes first = Pixels(5, 3, 7);
    const Bytes second = Pixels(2, 4, 9);
    ASSERT_TRUE(write_png_file(nullptr, first.data(), 5, 3, index));
    ASSERT_TRUE(write_png_file(nullptr, second.data(), 2, 4, index));

    EXPECT_EQ(memcmp(b->data, "abc", 3), 0);
    const uint8_t* a = b->data + 3;
    const size_t firstLength = PngLength(a, b->usedSize - 3);
    ASSERT_GT(firstLength, 0u);
    const uint8_t* c = a + firstLength;
    const size_t secondLength = PngLength(c, b->usedSize - 3 - firstLength);
    ASSERT_GT(secondLength, 0u);
    EXPECT_EQ(3 + firstLength + secondLength, b->usedSize);
    EXPECT_EQ(b->position, b->usedSize);
    ExpectDecodesTo(a, firstLength, first, 5, 3);
    ExpectDecodesTo(c, secondLength, second, 2, 4);
}

TEST_F(PngWriterTest, AMissingBufferIsReportedAndNothingIsWritten) {
    const Bytes red = {255, 0, 0, 255};
    std::string message;
    try {
        write_png_file(nullptr, red.data(), 1, 1, 77);
    } catch (const RuntimeErrorException& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "Illegal Buffer Index 77");
    EXPECT_EQ(Buffer_LiveCount(), 0);
}

TEST_F(PngWriterTest, FilesLandInTheSaveAreaWithTheFoldersTheirNamesGive) {
    struct Case {
        std::string name;
        const char* file; // where it lands, in the save area
    };
    const Case cases[] = {
        {"shot.png", "shot.png"},
        {"shots/day1/shot.png", "shots/day1/shot.png"},
        {"more\\deep\\shot.png", "more/deep/shot.png"},
        {root_ + "/abs/shot.png", "abs/shot.png"},
    };
    const Bytes pixels = Pixels(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_png_file(c.name.c_str(), pixels.data(), 3, 2, -1));
        const Bytes png = ReadFile(root_ + "/" + c.file);
        ExpectDecodesTo(png.data(), png.size(), pixels, 3, 2);
    }
    // Nothing else: no temporary files.
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"abs", "abs/shot.png", "more", "more/deep", "more/deep/shot.png",
                                        "shot.png", "shots", "shots/day1", "shots/day1/shot.png"}));
}

TEST_F(PngWriterTest, NamesOutsideTheSaveAreaOrTooLongAreRefused) {
    const std::string outside = root_ + "_outside.png";
    const std::string names[] = {
        "../escape.png",
        "shots/../../escape.png",
        outside,
        std::string(2100, 'a') + ".png", // longer than the 2048-byte path
        "",
    };
    const Bytes pixels = Pixels(1, 1);
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_FALSE(write_png_file(name.c_str(), pixels.data(), 1, 1, -1));
    }
    EXPECT_TRUE(Listing().empty());
    struct stat info;
    EXPECT_NE(stat(outside.c_str(), &info), 0);
    EXPECT_NE(stat((std::filesystem::path(root_).parent_path() / "escape.png").c_str(), &info), 0);
}

TEST_F(PngWriterTest, FailuresAreReportedByStageAndReturnFalse) {
    const Bytes pixels = Pixels(64, 64);
    // The whole 1 x 1 image: a buffer short of its last chunk fails at the end of the image.
    const int32_t probe = BufferManager_CreateBuffer(16, BUFFER_GROW, 1);
    ASSERT_TRUE(write_png_file(nullptr, pixels.data(), 1, 1, probe));
    const auto small = static_cast<int32_t>(GetIBuffer(probe)->usedSize);
    FreeBuffer(probe);
    struct Case {
        const char* name;
        int32_t bufferSize; // a fixed buffer; 0: a grow buffer
        int32_t width, height;
        const char* message;
    };
    const Case cases[] = {
        {"width 0", 0, 0, 1, "[write_png_file] Error during writing header\n"},
        {"negative height", 0, 1, -2, "[write_png_file] Error during writing header\n"},
        {"no room for the header", 20, 1, 1, "[write_png_file] Error during writing header\n"},
        // 64 x 64 noise fills libpng's compression block while the rows are written.
        {"no room for the rows", 100, 64, 64, "[write_png_file] Error during writing bytes"},
        {"no room for the end", small - 4, 1, 1, "[write_png_file] Error during end of write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t index = c.bufferSize > 0 ? BufferManager_CreateBuffer(c.bufferSize, BUFFER_FIXED, 1)
                                               : BufferManager_CreateBuffer(16, BUFFER_GROW, 1);
        fixtures::ConsoleCapture console;
        EXPECT_FALSE(write_png_file(nullptr, pixels.data(), c.width, c.height, index));
        EXPECT_EQ(console.Text(), c.message);
        FreeBuffer(index);
    }
}

TEST_F(PngWriterTest, AFailedWriteLeavesTheEarlierFileWhole) {
    const Bytes first = Pixels(4, 4, 3);
    ASSERT_TRUE(write_png_file("keep/shot.png", first.data(), 4, 4, -1));
    const std::string path = root_ + "/keep/shot.png";
    const Bytes saved = ReadFile(path);
    ASSERT_FALSE(saved.empty());
    const Bytes other = Pixels(4, 4, 5);

    // libpng gives up after the file was opened.
    EXPECT_FALSE(write_png_file("keep/shot.png", other.data(), 0, 4, -1));
    EXPECT_EQ(ReadFile(path), saved);

    // The finished image cannot be put in place: a folder holds the temporary file's name.
    const std::string blocker = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    ASSERT_EQ(mkdir(blocker.c_str(), 0777), 0);
    EXPECT_FALSE(write_png_file("keep/shot.png", other.data(), 4, 4, -1));
    rmdir(blocker.c_str());
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"keep", "keep/shot.png"}));

    // And the next good write replaces it.
    ASSERT_TRUE(write_png_file("keep/shot.png", other.data(), 4, 4, -1));
    const Bytes replaced = ReadFile(path);
    ExpectDecodesTo(replaced.data(), replaced.size(), other, 4, 4);
}

} // namespace
