#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/at_file_move.h"

namespace {

class AtFileMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/skarrow_at_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        work_ = root_ + "/work";
        ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    }
    void TearDown() override {
        std::string command = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    void Write(const std::string& name, const std::string& text = "x") {
        std::ofstream(work_ + "/" + name) << text;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool IsFile(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    std::string root_;
    std::string work_;
};

TEST_F(AtFileMoveTest, NamesSpellTheFolders) {
    Write("x@y.txt", "one");
    Write("a@b@c.png", "two");
    Write("d@@e.txt", "three"); // a doubled '@' is one folder step
    Write("plain.txt");
    EXPECT_EQ(Runner_MoveAtFiles(work_.c_str()), 3);
    EXPECT_EQ(Read(work_ + "/x/y.txt"), "one");
    EXPECT_EQ(Read(work_ + "/a/b/c.png"), "two");
    EXPECT_EQ(Read(work_ + "/d/e.txt"), "three");
    EXPECT_FALSE(IsFile(work_ + "/x@y.txt"));
    EXPECT_TRUE(IsFile(work_ + "/plain.txt"));
}

TEST_F(AtFileMoveTest, HiddenReadOnlyAndNonFilesStay) {
    Write(".h@x.txt");
    Write("r@o.txt");
    ASSERT_EQ(chmod((work_ + "/r@o.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir((work_ + "/d@e").c_str(), 0755), 0);
    Write("target.txt");
    ASSERT_EQ(symlink("target.txt", (work_ + "/l@k.txt").c_str()), 0);
    EXPECT_EQ(Runner_MoveAtFiles(work_.c_str()), 0);
    EXPECT_TRUE(IsFile(work_ + "/.h@x.txt"));
    EXPECT_TRUE(IsFile(work_ + "/r@o.txt"));
    struct stat st;
    EXPECT_EQ(lstat((work_ + "/d@e").c_str(), &st), 0);
    EXPECT_EQ(lstat((work_ + "/l@k.txt").c_str(), &st), 0);
    EXPECT_EQ(lstat((work_ + "/d").c_str(), &st), -1);
}

TEST_F(AtFileMoveTest, NamesThatWouldLeaveTheFolderAreRefused) {
    const char* names[] = {"@root.txt",   "..@up.txt", "a@..@..@esc.txt",
                           "a@.@dot.txt", "trail@",    "link@f.txt"};
    // A folder part that is a link to elsewhere must not carry the file out.
    ASSERT_EQ(mkdir((root_ + "/outside").c_str(), 0755), 0);
    ASSERT_EQ(symlink((root_ + "/outside").c_str(), (work_ + "/link").c_str()), 0);
    for (const char* name : names) Write(name);
    EXPECT_EQ(Runner_MoveAtFiles(work_.c_str()), 0);
    for (const char* name : names) EXPECT_TRUE(IsFile(work_ + "/" + name)) << name;
    EXPECT_FALSE(IsFile(root_ + "/up.txt"));
    EXPECT_FALSE(IsFile(root_ + "/esc.txt"));
    EXPECT_FALSE(IsFile(root_ + "/outside/f.txt"));
    EXPECT_FALSE(IsFile("/root.txt"));
}

TEST_F(AtFileMoveTest, AnExistingFileIsNeverReplaced) {
    ASSERT_EQ(mkdir((work_ + "/t").c_str(), 0755), 0);
    Write("t/z.txt", "old");
    Write("t@z.txt", "new");
    Write("f@g.txt");
    Write("f", "a file where a folder is needed");
    EXPECT_EQ(Runner_MoveAtFiles(work_.c_str()), 0);
    EXPECT_EQ(Read(work_ + "/t/z.txt"), "old");
    EXPECT_EQ(Read(work_ + "/t@z.txt"), "new");
    EXPECT_TRUE(IsFile(work_ + "/f@g.txt"));
}

} // namespace
