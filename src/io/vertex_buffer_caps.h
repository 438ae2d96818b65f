// Vertex buffers live in GPU memory that is never mapped for reading here, so the buffer copy
// built-ins stop before reading one back.
#pragma once

inline bool VertexBuffer_IsReadable() {
    return false;
}
