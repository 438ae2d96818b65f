#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "io/allow_list.h"
#include "io/file_read.h"

namespace {

TEST(AllowList, FoldersMatchByPrefixFilesWholeIgnoringCase) {
    AllowList list;
    EXPECT_FALSE(PathMatchesAllowList(list, "/a"));
    AllowList_Add(list, "/data/Games/", true);
    AllowList_Add(list, "/home/user/Ünïcode Save.txt", false);
    struct Case {
        const char* path;
        bool matches;
        bool prefix;
    };
    const Case cases[] = {
        {"/data/Games/level1.bin", true, true},
        {"/data/games/level1.bin", false, false}, // a folder entry compares letter case
        {"/data/Game", false, false},
        {"/home/user/ÜNÏCODE SAVE.TXT", true, false}, // a file entry ignores it, beyond ASCII too
        {"/home/user/Ünïcode Save.txt.bak", false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathMatchesAllowList(list, c.path), c.matches) << (c.path ? c.path : "null");
        EXPECT_EQ(AllowList_MatchPrefix(list, c.path), c.prefix) << (c.path ? c.path : "null");
    }
    AllowList_Free(list);
}

TEST(AllowList, AbsoluteNamesOnTheListResolve) {
    const std::filesystem::path outside =
        std::filesystem::temp_directory_path() / ("skarrow_allowed_" + std::to_string(::getpid()));
    std::filesystem::create_directories(outside);
    const std::string file = (outside / "granted.txt").string();
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("yes", f);
    std::fclose(f);

    char out[1024];
    EXPECT_EQ(ResolveReadPath(out, sizeof out, file.c_str()), -1);
    EXPECT_EQ(ResolveSavePath(out, sizeof out, file.c_str()), -1);
    AllowList_Add(ReadAllowList, outside.c_str(), true);
    EXPECT_GE(ResolveReadPath(out, sizeof out, file.c_str()), 0);
    EXPECT_EQ(file, out);
    EXPECT_TRUE(BundleFileExists(file.c_str()));
    // Reading does not open writing.
    EXPECT_EQ(ResolveSavePath(out, sizeof out, file.c_str()), -1);
    AllowList_Add(WriteAllowList, file.c_str(), false);
    EXPECT_GE(ResolveSavePath(out, sizeof out, file.c_str()), 0);
    std::filesystem::remove_all(outside);
}

} // namespace
