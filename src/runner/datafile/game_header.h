// The loaders of the game's header (GEN8); the header itself is base/game_header.h.
#pragma once

#include "base/game_header.h"

struct DataChunk;

// The header pass's reading of GEN8 (also GENL and GEN7), which ends with InitTXLFunctions.
bool GEN8_Header(const DataChunk& chunk);
// The dispatch pass's reading.
bool GEN8_Load(const DataChunk& chunk);
