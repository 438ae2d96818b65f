#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/memory_manager.h"
#include "io/file_read.h"

namespace {

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("skarrow_files_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "sub");
        SaveArea_SetRoot(folder_.c_str());
        FILE* f = std::fopen((folder_ / "sub" / "a.txt").c_str(), "wb");
        std::fputs("hello", f);
        std::fclose(f);
    }
    void TearDown() override {
        SaveArea_SetRoot("");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
};

TEST_F(FileReadTest, ResolvesIntoTheSaveAreaAndRefusesEscapes) {
    char out[1024];
    const std::string inside = (folder_ / "sub" / "a.txt").string();
    struct Case {
        const char* name;
        bool allowed;
    };
    const Case cases[] = {
        {"sub/a.txt", true},
        {"sub\\a.txt", true},   // Windows separators
        {inside.c_str(), true}, // an absolute path inside the save area
        {"", false},
        {nullptr, false},
        {"../a.txt", false},
        {"sub/../../etc/passwd", false},
        {"..\\a.txt", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        const char* label = c.name ? c.name : "null";
        EXPECT_EQ(ResolveSavePath(out, sizeof out, c.name) >= 0, c.allowed) << label;
        EXPECT_EQ(SaveFileExists(c.name), c.allowed) << label;
    }
    EXPECT_EQ(ResolveSavePath(out, 4, "sub/a.txt"), -1); // does not fit
    EXPECT_FALSE(SaveFileExists("sub"));                 // folders are not files
    EXPECT_FALSE(SaveFileExists("sub/none.txt"));
}

TEST_F(FileReadTest, ReadsWholeFilesWithATerminator) {
    int32_t size = -1;
    uint8_t* block = ReadSaveFile("sub/a.txt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_STREQ(reinterpret_cast<char*>(block), "hello");
    MemMgr_Free(block);

    // The normal read resolution falls back to the save area.
    block = ReadBundleFile("sub/a.txt", &size);
    ASSERT_NE(block, nullptr);
    MemMgr_Free(block);
    EXPECT_TRUE(BundleFileExists("sub/a.txt"));

    EXPECT_EQ(ReadSaveFile("sub", &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ReadBundleFile("../x", &size), nullptr);
}

} // namespace
