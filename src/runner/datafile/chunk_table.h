// Every chunk tag the runner knows, in one list: X(tag, header-pass loader, dispatch loader).
// A null header loader: nothing in the header pass. A null dispatch loader: the dispatch pass does
// not know the tag and reports it as unknown. Chunk_Defer keeps the chunk for the subsystem whose
// loader is still to come; when it arrives, its loader takes the row's place.
//
// The passes take chunks in file order; the order of this list does not matter.
#pragma once

#include "draw/effects/feds_load.h"
#include "draw/shader_table.h"
#include "gfx/background.h"
#include "motion/particle_assets.h"
#include "runner/datafile/chunk_loaders.h"
#include "runner/datafile/game_header.h"
#include "runner/extension/extension.h"
#include "runner/language/language.h"
#include "runner/tags/tag_store.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/scripts/script.h"
#include "world/object_type.h"
#include "world/room_table.h"

// clang-format off
#define RUNNER_CHUNKS(X)                      \
    X(GEN8, GEN8_Header,  GEN8_Load)          \
    X(GENL, GEN8_Header,  nullptr)            \
    X(GEN7, GEN8_Header,  nullptr)            \
    X(STRG, STRG_Header,  Chunk_Skip)         \
    X(CODE, CODE_Header,  CODE_Load)          \
    X(VARI, VARI_Header,  Chunk_Skip)         \
    X(EXTN, EXTN_Header,  Chunk_Skip)         \
    X(OPTN, nullptr,      Options_LoadChunk)          \
    X(LANG, nullptr,      Language_LoadChunk)   \
    X(SOND, nullptr,      Chunk_Defer)  /* sounds */                               \
    X(AGRP, nullptr,      Chunk_Defer)  /* audio groups */                         \
    X(SPRT, nullptr,      SPRT_Load)          \
    X(BGND, nullptr,      Background_LoadChunk) \
    X(PATH, nullptr,      Chunk_Defer)  /* paths */                                \
    X(SCPT, nullptr,      Script_Load)          \
    X(GLOB, nullptr,      GLOB_Load)          \
    X(TXEN, nullptr,      TXEN_Load)          \
    X(SHDR, nullptr,      Shader_Load)          \
    X(FONT, nullptr,      FONT_Load)          \
    X(TMLN, nullptr,      TMLN_Load)          \
    X(OBJT, nullptr,      Object_Load)          \
    X(ROOM, nullptr,      Room_LoadChunk)       \
    X(DAFL, nullptr,      Chunk_Skip)         \
    X(TPAG, nullptr,      TPAG_Load)          \
    X(FUNC, nullptr,      FUNC_Load)          \
    X(TXTR, nullptr,      TXTR_Load)          \
    X(EMBI, nullptr,      EMBI_Load)    /* embedded images; kept for the particle sprites */ \
    X(TGIN, nullptr,      TGIN_Load)          \
    X(ACRV, nullptr,      Chunk_Defer)  /* animation curves */                     \
    X(SEQN, nullptr,      Chunk_Defer)  /* sequences */                            \
    X(TAGS, nullptr,      Tags_LoadChunk)       \
    X(FEDS, nullptr,      FEDS_Load)          \
    X(PSEM, nullptr,      Chunk_Defer)  /* particle emitters */                    \
    X(PSYS, nullptr,      ParticleSystems_LoadChunk) \
    X(UILR, nullptr,      Chunk_Defer)  /* UI layers */                            \
    X(FEAT, nullptr,      FEAT_Load)          \
    X(NINE, nullptr,      NINE_Load)          \
    X(HELP, nullptr,      Chunk_Skip)         \
    X(RASP, nullptr,      Chunk_Skip)         \
    X(PSPS, nullptr,      Chunk_Skip)         \
    X(STAT, nullptr,      Chunk_Skip)
// clang-format on

struct ChunkTableRow {
    uint32_t tag;
    ChunkLoader header;
    ChunkLoader dispatch;
};

// The row of a tag, or null for a tag no pass knows.
const ChunkTableRow* ChunkTable_Find(uint32_t tag);
