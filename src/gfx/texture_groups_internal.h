// The group table as the texture-group files share it (texture_groups*.cpp only).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/texture_groups.h"

namespace texture_group_detail {

struct GroupTable {
    std::vector<TextureGroup*> records; // the capacity is records.size()
    std::vector<int32_t> idStack;       // ids [0, inUse) are in use, the rest free
    int32_t inUse = 0;
};

GroupTable& Groups();

} // namespace texture_group_detail
