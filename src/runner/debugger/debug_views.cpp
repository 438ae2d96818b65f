// Data-structure, buffer and texture views, and the element set of command 17.
//
// LEAST(io): of the data structures only maps (least form) and grids exist; lists, stacks, queues
// and priority queues count 0 and their views are the none marker until they land.
#include <algorithm>
#include <mutex>

#include "base/console.h"
#include "io/buffer_table.h"
#include "io/ds_grid.h"
#include "io/ds_map.h"
#include "runner/debugger/debug_buffer.h"
#include "runtime/collector.h"
#include "runtime/variable_access.h"

namespace {

constexpr int32_t kBufferPage = 1024;
constexpr int32_t kGridAllColumnsCells = 400;

void WriteMapView(DebugWriter& w, int32_t index, int32_t start) {
    std::lock_guard<Mutex> lock(DsMutex());
    const int32_t size = DsMap_Size(index);
    if (size < 0) {
        w.U32(DEBUG_NONE);
        return;
    }
    const DebugPage page = Debug_Page(size, start);
    w.U32(static_cast<uint32_t>(size));
    const uint32_t countAt = w.ReserveU32();
    uint32_t written = 0;
    for (int32_t i = page.first; i < page.first + page.count; ++i) {
        const char* key = nullptr;
        RValue* value = DsMap_ValueAt(index, i, &key);
        if (!value) {
            g_pStartupConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, page.first,
                                      page.count);
            continue;
        }
        RValue keyValue;
        RValue_InitUndefined(&keyValue);
        RValue_SetString(&keyValue, key);
        DebugBuffer_WriteRValue(w, &keyValue);
        RValue_Release(&keyValue);
        DebugBuffer_WriteRValue(w, value);
        ++written;
    }
    w.PatchU32(countAt, written);
}

void WriteGridView(DebugWriter& w, int32_t index, int32_t start) {
    CDS_Grid* grid = Grid_Get(index);
    if (!grid) {
        w.U32(DEBUG_NONE);
        return;
    }
    const int32_t width = grid->Width(), height = grid->Height();
    w.U32(static_cast<uint32_t>(width));
    w.U32(static_cast<uint32_t>(height));
    int32_t first = 0, columns = 0;
    if (start < 0) {
        columns = int64_t{width} * height <= kGridAllColumnsCells ? width : 0;
    } else if (start < width) {
        // One column, which must be one of the grid's (a start past the last sends none).
        first = start;
        columns = 1;
    }
    w.U32(static_cast<uint32_t>(columns));
    for (int32_t x = first; x < first + columns; ++x)
        for (int32_t y = 0; y < height; ++y) DebugBuffer_WriteRValue(w, grid->Cell(x, y));
}

} // namespace

void DebugBuffer_WriteDsCounts(DebugWriter& w) {
    int32_t grids = 0;
    GetDsGridTable(&grids);
    w.U32(0); // lists
    w.U32(0); // stacks
    w.U32(static_cast<uint32_t>(DsMap_TableLength()));
    w.U32(0); // queues
    w.U32(0); // priority queues
    w.U32(static_cast<uint32_t>(grids));
}

void DebugBuffer_WriteDsView(DebugWriter& w, int32_t kind, int32_t index, int32_t start) {
    switch (kind) {
    case DS_KIND_MAP:
        WriteMapView(w, index, start);
        break;
    case DS_KIND_GRID:
        WriteGridView(w, index, start);
        break;
    default:
        w.U32(DEBUG_NONE);
        break; // the other kinds do not exist yet
    }
}

bool Debug_SetDsElement(int32_t kind, int32_t index, int32_t position, int32_t row, const RValue* value) {
    switch (kind) {
    case DS_KIND_MAP: {
        std::lock_guard<Mutex> lock(DsMutex());
        if (position < 0 || position >= DsMap_Size(index)) return false;
        RValue* cell = DsMap_ValueAt(index, position, nullptr);
        if (!cell) return false;
        RValue_Assign(cell, value);
        return true;
    }
    case DS_KIND_GRID: {
        CDS_Grid* grid = Grid_Get(index);
        if (!grid || !grid->Contains(position, row)) return false;
        ContainerStackScope container(grid->GCProxy());
        grid->Set(position, row, value);
        return true;
    }
    default:
        return false;
    }
}

void DebugBuffer_WriteBufferView(DebugWriter& w, int32_t index, uint32_t page) {
    w.S32(index);
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer || buffer == w.Buffer()) {
        w.U32(DEBUG_NONE);
        return;
    }
    const uint32_t size = buffer->data ? buffer->size : 0;
    w.U32(size);
    w.U32(static_cast<uint32_t>(buffer->kind));
    w.U32(buffer->alignment);
    w.U32(buffer->position);
    // The page's offset, no further than the start of the buffer's last whole kilobyte.
    const uint64_t lastPage = size == 0 ? 0 : (static_cast<uint64_t>(size) - 1) / kBufferPage * kBufferPage;
    const uint64_t offset = std::min<uint64_t>(static_cast<uint64_t>(page) * kBufferPage, lastPage);
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kBufferPage, size - offset));
    w.U32(static_cast<uint32_t>(offset));
    w.U32(length);
    if (length > 0) w.Raw(buffer->data + offset, length);
}

void DebugBuffer_WriteTextureView(DebugWriter& w, int32_t, bool) {
    w.S32(-1); // LEAST(gfx): no texture or surface can be read back yet
}

void DebugBuffer_WriteTextureList(DebugWriter& w, bool) {
    // LEAST(gfx): no texture page is loaded and no surface exists yet.
    w.U32(0);
    w.U32(0);
}
