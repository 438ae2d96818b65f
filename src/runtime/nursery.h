// Per-frame scratch memory: texts that built-ins make from non-string arguments and temporary
// method values live here until Nursery_Reset at the end of the frame. Guarded by "NurseryMutex".
#pragma once

#include <cstddef>

void* Nursery_Alloc(size_t size);
// Only the most recent allocation can be given back; any other block is ignored.
void Nursery_Free(void* block);
void Nursery_Reset();
