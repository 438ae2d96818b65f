#include "io/ds_grid.h"

#include <vector>

#include "base/memory_manager.h"
#include "runtime/collector.h"

namespace {
std::vector<CDS_Grid*>& GridTable() {
    static std::vector<CDS_Grid*> table;
    return table;
}
} // namespace

CDS_Grid::~CDS_Grid() {
    int64_t count = static_cast<int64_t>(width_) * height_;
    for (int64_t i = 0; i < count; ++i) RValue_Release(&cells_[i]);
    MemMgr_Free(cells_);
    // Owned by the grid until the collector keeps proxies of its own.
    delete proxy_;
}

void CDS_Grid::Set(int32_t x, int32_t y, const RValue* value) {
    RValue* cell = Cell(x, y);
    if (cell == nullptr) return;
    GCContainerStack_Push(GCProxy());
    RValue_Assign(cell, value);
    GCContainerStack_Pop();
}

CDS_GridProxy* CDS_Grid::GCProxy() {
    if (proxy_ == nullptr) proxy_ = new CDS_GridProxy(this);
    return proxy_;
}

int32_t Grid_Create(int32_t width, int32_t height) {
    if (width < 0 || height < 0) return -1;
    int64_t count = static_cast<int64_t>(width) * height;
    // Cell positions are computed in 64 bits, but ids and sizes reach scripts as 32-bit numbers.
    if (count > INT32_MAX) return -1;
    RValue* cells = nullptr;
    if (count > 0) {
        // Zero-filled: every cell is the number 0.
        cells = static_cast<RValue*>(MemMgr_Alloc(static_cast<uint64_t>(count) * sizeof(RValue)));
        if (cells == nullptr) return -1;
    }
    CDS_Grid* grid = new CDS_Grid(width, height, cells);
    std::vector<CDS_Grid*>& table = GridTable();
    for (size_t id = 0; id < table.size(); ++id) {
        if (table[id] == nullptr) {
            table[id] = grid;
            return static_cast<int32_t>(id);
        }
    }
    table.push_back(grid);
    return static_cast<int32_t>(table.size() - 1);
}

void Grid_Destroy(int32_t id) {
    CDS_Grid* grid = Grid_Get(id);
    if (grid == nullptr) return;
    GridTable()[static_cast<size_t>(id)] = nullptr;
    delete grid;
}

CDS_Grid* Grid_Get(int32_t id) {
    std::vector<CDS_Grid*>& table = GridTable();
    if (id < 0 || static_cast<size_t>(id) >= table.size()) return nullptr;
    return table[static_cast<size_t>(id)];
}

CDS_Grid** GetDsGridTable(int32_t* length) {
    std::vector<CDS_Grid*>& table = GridTable();
    if (length) *length = static_cast<int32_t>(table.size());
    return table.data();
}
