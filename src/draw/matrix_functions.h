// The matrix built-ins: script matrices (arrays of 16 numbers, row by row) built, combined and
// applied with the renderer's matrix builders, the renderer's view, projection and world matrices
// read and set, and the script-side matrix stack, which no renderer matrix follows.
#pragma once

#include <cstdint>

struct Matrix44;

// Registers the 17 matrix built-ins (called by GPU_RegisterFunctions).
void MatrixFunctions_Register();

// The stack: 51 entries, the top index 0 at start. Clear makes the top index 0 and entry 0 the
// identity.
inline constexpr int32_t kMatrixStackEntries = 51;
void MatrixStack_Clear();
int32_t MatrixStack_TopIndex();
const Matrix44& MatrixStack_Top();
