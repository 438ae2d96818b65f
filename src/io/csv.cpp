#include "io/csv.h"

#include <vector>

#include "base/memory_manager.h"
#include "io/ds_grid.h"
#include "io/file_read.h"
#include "runtime/collector.h"
#include "runtime/value.h"

namespace {
// Length of the row ending at p (CR LF 2, CR or LF 1), 0 when p ends no row.
inline int RowEnding(const char* p) {
    if (p[0] == '\r') return p[1] == '\n' ? 2 : 1;
    return p[0] == '\n' ? 1 : 0;
}

int32_t CommasOutsideQuotes(const char* row) {
    int32_t commas = 0;
    bool quoted = false;
    for (const char* p = row; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (*p == ',' && !quoted)
            ++commas;
    }
    return commas;
}

// Cuts the next field off the row in place, its quotes removed; returns where the rest begins,
// or null after the last field.
char* NextField(char* field, char** rest) {
    char* out = field;
    bool quoted = false;
    char* p = field;
    for (; *p; ++p) {
        if (*p == '"') {
            if (quoted && p[1] == '"') {
                *out++ = '"';
                ++p;
            } else {
                quoted = !quoted;
            }
        } else if (*p == ',' && !quoted) {
            break;
        } else {
            *out++ = *p;
        }
    }
    *rest = *p == ',' ? p + 1 : nullptr;
    *out = '\0'; // never past p: the field only shrinks
    return field;
}
} // namespace

int32_t CSV_CountRows(const char* text) {
    int32_t rows = 0;
    bool quoted = false;
    const char* start = text;
    const char* p = text;
    while (*p) {
        int ending = quoted ? 0 : RowEnding(p);
        if (ending) {
            ++rows;
            p += ending;
            start = p;
            continue;
        }
        if (*p == '"') quoted = !quoted;
        ++p;
    }
    if (p != start) ++rows; // a last row without an ending
    return rows;
}

int32_t CSV_SplitRows(char* text, char** rows, int32_t capacity) {
    int32_t count = 0;
    bool quoted = false;
    char* start = text;
    char* p = text;
    while (*p) {
        int ending = quoted ? 0 : RowEnding(p);
        if (ending) {
            if (count < capacity) rows[count++] = start;
            *p = '\0';
            p += ending;
            start = p;
            continue;
        }
        if (*p == '"') quoted = !quoted;
        ++p;
    }
    if (p != start && count < capacity) rows[count++] = start;
    return count;
}

void Grid_SetCellString(CDS_Grid* grid, int32_t column, int32_t row, const char* text) {
    if (grid == nullptr || text == nullptr) return;
    RValue* cell = grid->Cell(column, row);
    if (cell == nullptr) return;
    GCContainerStack_Push(grid->GCProxy());
    RValue_AssignUndefined(cell);
    RValue_SetString(cell, text);
    GCContainerStack_Pop();
}

int32_t LoadCSV(const char* fileName) {
    int32_t size = 0;
    uint8_t* image =
        SaveFileExists(fileName) ? ReadSaveFile(fileName, &size) : ReadBundleFile(fileName, &size);
    if (image == nullptr) return -1;
    // The file image is freed on every way out, a reported allocation failure included.
    struct ImageGuard {
        uint8_t* image;
        ~ImageGuard() { MemMgr_Free(image); }
    } guard{image};

    // The image ends in a zero byte; the text stops at the first zero it holds.
    char* text = reinterpret_cast<char*>(image);
    if (size >= 3 && image[0] == 0xEF && image[1] == 0xBB && image[2] == 0xBF) text += 3;

    std::vector<char*> rows(static_cast<size_t>(CSV_CountRows(text)));
    int32_t rowCount = CSV_SplitRows(text, rows.data(), static_cast<int32_t>(rows.size()));
    int32_t columns = (rowCount > 0 ? CommasOutsideQuotes(rows[0]) : 0) + 1;

    int32_t id = Grid_Create(columns, rowCount);
    CDS_Grid* grid = Grid_Get(id);
    if (grid != nullptr) {
        for (int32_t r = 0; r < rowCount; ++r) {
            char* rest = rows[static_cast<size_t>(r)];
            for (int32_t c = 0; rest != nullptr && c < columns; ++c) {
                char* field = NextField(rest, &rest);
                Grid_SetCellString(grid, c, r, field);
            }
        }
    }
    return grid != nullptr ? id : -1;
}
