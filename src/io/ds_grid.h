// Data-structure grids: width x height cells of values, addressed by id through the grid table.
// Cells start as the number 0. Main thread only.
//
// A grid stores values the collector must see through its collector proxy, a collected object
// that stands for the grid in write barriers; it is made the first time a value is stored.
#pragma once

#include <cstdint>

#include "runtime/object_base.h"
#include "runtime/value.h"

class CDS_Grid;

class CDS_GridProxy : public BRObjectBase {
public:
    explicit CDS_GridProxy(CDS_Grid* grid) : BRObjectBase(0, VALUE_UNSET), grid_(grid) {
        m_objectKind = OBJECT_KIND_CONTAINER;
    }
    CDS_Grid* Grid() const { return grid_; }

private:
    CDS_Grid* grid_;
};

class CDS_Grid {
public:
    CDS_Grid(int32_t width, int32_t height, RValue* cells) : width_(width), height_(height), cells_(cells) {}
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The cell, or null outside the grid.
    RValue* Cell(int32_t x, int32_t y) {
        return Contains(x, y) ? &cells_[static_cast<int64_t>(y) * width_ + x] : nullptr;
    }
    // Copies value into the cell (taking its references); ignored outside the grid.
    void Set(int32_t x, int32_t y, const RValue* value);

    // The grid's collector proxy, made on first use.
    CDS_GridProxy* GCProxy();
    bool HasGCProxy() const { return proxy_ != nullptr; }

private:
    int32_t width_;
    int32_t height_;
    RValue* cells_; // row by row
    CDS_GridProxy* proxy_ = nullptr;
};

// A new grid of width x height cells -> its id, or -1 when it cannot be made (negative or too
// large sizes, no memory). Ids of destroyed grids are reused, lowest first.
int32_t Grid_Create(int32_t width, int32_t height);
// Frees the grid and its slot; ignored for an id that holds no grid.
void Grid_Destroy(int32_t id);
// The grid of an id, or null.
CDS_Grid* Grid_Get(int32_t id);
// The grid table: one slot per id, null where no grid lives.
CDS_Grid** GetDsGridTable(int32_t* length);
