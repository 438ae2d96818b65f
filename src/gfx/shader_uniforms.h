// Writing the uniforms of the current shader (shader_program.h) by their index in its program.
//
// Every writer needs an index of 0 or more, a current shader with a program, and an index below
// the program's uniform count; otherwise it returns false and writes nothing. Writes go into the
// CPU copy of the uniform's buffer and never past the uniform's size; the buffer is uploaded at
// the next draw with the program.
#pragma once

#include <cstdint>

struct ShaderProgram;
struct ShaderUniform;

// count (0..4) floats from doubles (the rest of the four 0).
bool Shader_SetUniformF(int index, int count, const double values[4]);
// The same with each value truncated to a 32-bit integer.
bool Shader_SetUniformI(int index, int count, const double values[4]);
bool Shader_SetUniformIDirect(int index, int count, const double values[4]);
// count values -> false after "shader_set_uniform_f_array: Array too large for shader" (or "..._i_...")
// when the uniform holds fewer (columns x rows x max(elements, 1)).
bool Shader_SetUniformFArray(int index, int count, const float* values);
bool Shader_SetUniformIArray(int index, int count, const int32_t* values);
// count 4x4 float matrices (16 floats each, row by row).
bool Shader_SetUniformMatrices(int index, int count, const float* matrices);

// The write every setter ends in: arrays of short vectors one element to each 16-byte register
// ("Trying to set too little data ..." / "... too much data ..." and nothing written when the data
// does not fit), square matrices transposed when `transpose` (shader kind 1), anything else copied
// as far as it fits; the buffer is marked dirty.
void ShaderProgram_WriteUniform(ShaderProgram* program, ShaderUniform* uniform, const void* data,
                                uint32_t bytes, bool transpose);
