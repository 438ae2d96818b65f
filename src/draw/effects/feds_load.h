// The FEDS chunk: filter and effect types of the data file.
//
// Layout (little-endian 32-bit words; offsets from the start of the file):
//   0 a word not read   4 count of entries (signed; nothing when not positive)   8 entry offsets
// Entry: offset of the type name's text, offset of the JSON info text (0: none).
//
// Every count and offset is checked to lie inside the file before it is read; a damaged chunk
// fails the load with DataFile_Error. Each entry's info is parsed and the type entered under the
// entry's name (not the "name" inside the info); an entry without info gets the default type.
#pragma once

struct DataChunk;

bool FEDS_Load(const DataChunk& chunk);
