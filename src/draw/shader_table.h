// The shader table: the data file's shader assets (CShader, gfx/shader_asset.h) by index, made by
// the SHDR loader and linked into programs as they load.
//
// SHDR (every value a little-endian 32-bit word; offsets count from the start of the file):
//   count; count entry offsets (0: an empty index); each entry: name (text offset), kind (bit 31:
//   an extension block follows the attributes; bits 0-30 the kind), six source offsets (kept),
//   vertex record offset, pixel record offset (with only one of the two, that one is the text of
//   its stage's build error), attribute count n (int32), n attribute name offsets, and with bit 31
//   the extension block: version (int32) and, from version 1, four (offset, int32 value) pairs.
//
// Every count, offset and name the chunk gives is checked to lie inside the file (and a count
// not to be negative) before it is used: a damaged chunk fails the load with DataFile_Error.
// Shaders whose records do not link stay in the table with their error text and no program.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct CShader;
struct DataChunk;

// The SHDR loader: frees the table (and the programs of its shaders), then makes and links one
// shader per non-empty entry -> false, reported, for a damaged chunk (the table is then empty).
bool Shader_Load(const DataChunk& chunk);
// Frees every shader and program; none is pending or current (a new data file, shut-down).
void Shader_FreeAll();

int32_t Shader_Count(); // slots, empty ones included
// The shader of an index, or null (outside the table or empty).
CShader* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
// The shader's name, or "<undefined>".
const char* Shader_GetName(int32_t index);
// The lowest index whose name equals the text exactly, -1 when none does.
int32_t GR_Shader_FindByName(const char* name);
// Appends every non-empty index in order (asset_get_ids).
void Shader_ListIndices(std::vector<int32_t>& list);
