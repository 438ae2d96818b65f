#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io/csv.h"
#include "io/ds_grid.h"
#include "io/file_read.h"
#include "runtime/value.h"

namespace {

// A save area in a fresh temporary folder for each test.
class CsvTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("skarrow_csv_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        SaveArea_SetRoot(folder_.c_str());
    }
    void TearDown() override {
        SaveArea_SetRoot("");
        std::filesystem::remove_all(folder_);
    }
    void Write(const char* name, const std::string& bytes) {
        FILE* f = std::fopen((folder_ / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The cell as text, "<n>" for a number, "<?>" outside the grid.
    static std::string CellText(CDS_Grid* grid, int x, int y) {
        RValue* cell = grid->Cell(x, y);
        if (cell == nullptr) return "<?>";
        if (cell->kind == VALUE_REAL) {
            char number[32];
            std::snprintf(number, sizeof number, "<%g>", cell->val);
            return number;
        }
        return RValue_GetCString(cell);
    }
    std::filesystem::path folder_;
};

TEST_F(CsvTest, QuotedFieldsCommasAndLineBreaks) {
    Write("table.csv", "\xEF\xBB\xBF"
                       "a,\"b,c\",\"d\"\"e\"\r\n"
                       "1,2\r\n"
                       "\"multi\r\nline\",x,y,extra\n"
                       "last");
    int32_t id = LoadCSV("table.csv");
    ASSERT_GE(id, 0);
    CDS_Grid* grid = Grid_Get(id);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Width(), 3);
    EXPECT_EQ(grid->Height(), 4);
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b,c", "d\"e"},
        {"1", "2", "<0>"},           // a short row leaves its other cells alone
        {"multi\r\nline", "x", "y"}, // a fourth field has no column
        {"last", "<0>", "<0>"},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(CellText(grid, x, y), expected[y][x]) << x << "," << y;
    Grid_Destroy(id);
}

TEST_F(CsvTest, MissingOrRefusedFilesGiveMinusOne) {
    Write("present.csv", "x");
    EXPECT_EQ(LoadCSV("absent.csv"), -1);
    EXPECT_EQ(LoadCSV(""), -1);
    EXPECT_EQ(LoadCSV(nullptr), -1);
    EXPECT_EQ(LoadCSV("../present.csv"), -1); // may not climb out of the folders
    EXPECT_EQ(LoadCSV("sub/../present.csv"), -1);
    int32_t id = LoadCSV("present.csv");
    EXPECT_GE(id, 0);
    Grid_Destroy(id);
}

TEST_F(CsvTest, EmptyFileGivesAnEmptyGrid) {
    Write("empty.csv", "");
    int32_t id = LoadCSV("empty.csv");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Grid_Get(id)->Width(), 1);
    EXPECT_EQ(Grid_Get(id)->Height(), 0);
    Grid_Destroy(id);
}

TEST(Csv, RowsEndAtCrLfOrCrLfOutsideQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\rb\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF CR is two endings
        {"\"x\ny\"\nz", {"\"x\ny\"", "z"}},
        {"\"a\"\"\nb\"\n", {"\"a\"\"\nb\""}}, // a doubled quote keeps the field quoted
        {"\"open\nrow", {"\"open\nrow"}},     // an unclosed quote runs to the end
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(CSV_CountRows(text.c_str()), static_cast<int32_t>(c.rows.size())) << c.text;
        std::vector<char*> rows(c.rows.size() + 1);
        int32_t n = CSV_SplitRows(text.data(), rows.data(), static_cast<int32_t>(rows.size()));
        ASSERT_EQ(n, static_cast<int32_t>(c.rows.size())) << c.text;
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(rows[i], c.rows[i]) << c.text;
    }
}

TEST(Csv, SetCellStringIgnoresBadTargetsAndReplacesOldText) {
    int32_t id = Grid_Create(2, 2);
    CDS_Grid* grid = Grid_Get(id);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->HasGCProxy());
    Grid_SetCellString(nullptr, 0, 0, "x");
    Grid_SetCellString(grid, 0, 0, nullptr);
    Grid_SetCellString(grid, 2, 0, "x");
    Grid_SetCellString(grid, 0, -1, "x");
    EXPECT_FALSE(grid->HasGCProxy());
    EXPECT_EQ(grid->Cell(0, 0)->kind, VALUE_REAL);

    Grid_SetCellString(grid, 1, 1, "first");
    Grid_SetCellString(grid, 1, 1, "second"); // the first string is released (checked under ASan)
    EXPECT_TRUE(grid->HasGCProxy());
    EXPECT_STREQ(RValue_GetCString(grid->Cell(1, 1)), "second");
    Grid_Destroy(id);
}

} // namespace
