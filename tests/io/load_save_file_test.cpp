// The in-memory file and folder making: what reaches the disk, and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/console.h"
#include "io/buffer.h"
#include "io/file_read.h"
#include "io/file_write.h"
#include "io/load_save_file.h"

namespace {

std::string g_Console;

class LoadSaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("skarrow_lsf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        SaveArea_SetRoot(folder_.c_str());
        g_Console.clear();
        Console_SetOutputHook([](const char* text) { g_Console += text; });
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        SaveArea_SetRoot("");
        std::filesystem::remove_all(folder_);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path folder_;
};

TEST_F(LoadSaveFileTest, ModesChooseWhatIsReadAndWhatIsWrittenBackAtTheClose) {
    Put("old.txt", "\xEF\xBB\xBFold");
    struct Case {
        const char* mode;
        bool opens;     // on the existing file
        uint32_t start; // its position
        bool writable;
        const char* after; // the file after writing "+" and closing
    };
    const Case cases[] = {
        {"rb", true, 0, false, "\xEF\xBB\xBFold"},
        {"rt", true, 3, false, "\xEF\xBB\xBFold"}, // text mode skips the byte-order mark
        {"wb", true, 0, true, "+"},
        {"ab", true, 6, true, "\xEF\xBB\xBFold+"},
        {"r+b", true, 0, true, "+\xBB\xBFold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Put("old.txt", "\xEF\xBB\xBFold");
        LoadSaveFile* file = LoadSaveFile::Open(Path("old.txt").c_str(), c.mode);
        ASSERT_EQ(file != nullptr, c.opens);
        EXPECT_EQ(file->buffer->position, c.start);
        EXPECT_EQ(file->writable, c.writable);
        EXPECT_EQ(LoadSaveFile::WriteBytes(file, "+", 1, 1), 1);
        EXPECT_EQ(Get("old.txt"), "\xEF\xBB\xBFold") << "nothing is written before the close";
        EXPECT_EQ(LoadSaveFile::Close(file), c.writable);
        EXPECT_EQ(Get("old.txt"), c.after);
    }
    // A read-only mode on a missing file opens nothing; a writing one starts empty.
    EXPECT_EQ(LoadSaveFile::Open(Path("none.txt").c_str(), "rb"), nullptr);
    LoadSaveFile* fresh = LoadSaveFile::Open(Path("deep/er/new.bin").c_str(), "wb");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->buffer->usedSize, 0u);
    // Many small blocks, as an encoder writes them.
    for (int i = 0; i < 10000; ++i) LoadSaveFile::WriteBytes(fresh, "0123456789", 1, 10);
    EXPECT_TRUE(LoadSaveFile::Close(fresh));
    EXPECT_EQ(std::filesystem::file_size(folder_ / "deep/er/new.bin"), 100000u);
}

TEST_F(LoadSaveFileTest, AnAbandonedFileLeavesTheDiskAsItWas) {
    Put("keep.txt", "kept");
    LoadSaveFile* file = LoadSaveFile::Open(Path("keep.txt").c_str(), "wb");
    LoadSaveFile::WriteBytes(file, "broken", 1, 6);
    LoadSaveFile::Abandon(file);
    EXPECT_EQ(Get("keep.txt"), "kept");
    LoadSaveFile::Abandon(LoadSaveFile::Open(Path("never.txt").c_str(), "wb"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "never.txt"));
}

TEST_F(LoadSaveFileTest, FoldersAreMadeWithTheirParentsOrReported) {
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b/c").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(Path("a/b").c_str())) << "an existing folder";
    EXPECT_FALSE(CreateDirectoryRecursive(""));
    EXPECT_TRUE(g_Console.empty());

    // The parent is made first: a file stands in its place (EEXIST).
    Put("file", "x");
    EXPECT_FALSE(CreateDirectoryRecursive(Path("file/sub").c_str()));
    EXPECT_EQ(g_Console, "Error creating directory " + Path("file") + " (error code 17)\n");

    EXPECT_TRUE(CreateFoldersForPath(Path("x/y/z.png").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "x/y"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "x/y/z.png"));
    EXPECT_TRUE(CreateFoldersForPath("plain.png")) << "no folder part: nothing to make";
}

} // namespace
