// The chunk loaders of the two passes. Each takes a chunk whose data lies inside the image and
// returns false, with a report, when the chunk is damaged.
#pragma once

#include "base/data_file.h"

using ChunkLoader = bool (*)(const DataChunk& chunk);

// Known chunk, nothing to do in this pass.
bool Chunk_Skip(const DataChunk& chunk);
// A chunk whose loader belongs to a subsystem still to come: kept in g_DataFile.deferred.
bool Chunk_Defer(const DataChunk& chunk);

bool STRG_Header(const DataChunk& chunk); // strg.cpp
bool CODE_Header(const DataChunk& chunk); // code_chunk.cpp
bool CODE_Load(const DataChunk& chunk);
bool VARI_Header(const DataChunk& chunk); // func_vari.cpp
bool FUNC_Load(const DataChunk& chunk);
bool TXTR_Load(const DataChunk& chunk); // txtr.cpp
bool TPAG_Load(const DataChunk& chunk);
bool TGIN_Load(const DataChunk& chunk);
bool EMBI_Load(const DataChunk& chunk); // embi.cpp
bool GLOB_Load(const DataChunk& chunk); // code_lists.cpp
bool TXEN_Load(const DataChunk& chunk);
bool FEAT_Load(const DataChunk& chunk);
bool NINE_Load(const DataChunk& chunk);
bool SPRT_Load(const DataChunk& chunk);         // sprt.cpp
bool FONT_Load(const DataChunk& chunk);         // font.cpp
bool Options_LoadChunk(const DataChunk& chunk); // optn.cpp
