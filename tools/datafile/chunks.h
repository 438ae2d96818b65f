// The chunk writers and the order the file holds them in. Internal to the writer.
//
// Each writer appends one chunk's data (after its tag and size, which Build writes) at the
// current end of the file, so positions it takes from the ByteWriter are file offsets.
#pragma once

#include "build_context.h"

namespace datafile {

void WriteGen8(BuildContext& ctx); // gen8.cpp
void WriteOptn(BuildContext& ctx); // optn.cpp
void WriteExtn(BuildContext& ctx); // extn.cpp
void WriteBgnd(BuildContext& ctx); // bgnd.cpp
void WriteScpt(BuildContext& ctx); // scpt.cpp
void WriteGlob(BuildContext& ctx); // code_lists.cpp
void WriteTxen(BuildContext& ctx); // code_lists.cpp
void WriteShdr(BuildContext& ctx); // shdr.cpp
void WriteTmln(BuildContext& ctx); // tmln.cpp
void WriteObjt(BuildContext& ctx); // objt.cpp
void WriteRoom(BuildContext& ctx); // room.cpp
void WriteCode(BuildContext& ctx); // code.cpp
void WriteVari(BuildContext& ctx); // vari.cpp
void WriteFunc(BuildContext& ctx); // func.cpp
void WriteStrg(BuildContext& ctx); // strg.cpp
void WriteTxtr(BuildContext& ctx); // txtr.cpp
void WriteTpag(BuildContext& ctx); // tpag.cpp
void WriteEmbi(BuildContext& ctx); // embi.cpp
void WriteLang(BuildContext& ctx); // lang.cpp
void WriteTags(BuildContext& ctx); // tags.cpp
void WritePsys(BuildContext& ctx); // psys.cpp
void WriteTgin(BuildContext& ctx); // tgin.cpp
void WriteSprt(BuildContext& ctx); // sprt.cpp
void WriteFont(BuildContext& ctx); // font.cpp
void WriteFeds(BuildContext& ctx); // feds.cpp

bool HasBytecode(const GameData& game);

// The chunks in file order: X(tag, writer, present). The order is the runner's dispatch order;
// where it matters:
// - GEN8 first: the header pass takes the format version from it before it reads VARI.
// - SCPT before FUNC: function names resolve against the script table.
// - CODE before VARI and FUNC: their occurrence chains are threaded through the code.
// - STRG after every chunk that refers to a text; later chunks refer only to texts interned
//   before it is laid out (EMBI's names are). TAGS and PSYS refer to texts, so they stand before
//   STRG (the runner takes them in any order).
// - TPAG before TXTR, which rewrites the entries' page numbers; EMBI after both. SPRT and BGND,
//   before them, refer to entries by words patched once TPAG is laid out.
// - FEDS refers to texts, so it stands before STRG with TAGS and PSYS.
// - TGIN after EMBI; its texts are interned before STRG is laid out.
// Chunks still to come take their places in the same order: SOND, AGRP before SPRT, PATH between
// BGND and SCPT; SHDR before FONT; DAFL before TPAG; ACRV, SEQN, PSEM, UILR and
// FEAT after TGIN; a chunk that refers to texts before STRG.
// clang-format off
#define DATAFILE_CHUNKS(X)                                                      \
    X(GEN8, WriteGen8, [](const GameData&) { return true; })                    \
    X(OPTN, WriteOptn, [](const GameData&) { return true; })                    \
    X(LANG, WriteLang, [](const GameData& g) { return !g.languages.Empty(); })  \
    X(EXTN, WriteExtn, [](const GameData& g) { return !g.extensions.empty(); }) \
    X(SPRT, WriteSprt, [](const GameData& g) { return !g.sprites.empty(); })    \
    X(BGND, WriteBgnd, [](const GameData& g) { return !g.backgrounds.empty(); }) \
    X(SCPT, WriteScpt, [](const GameData&) { return true; })                    \
    X(GLOB, WriteGlob, [](const GameData& g) { return !g.globalInit.empty(); }) \
    X(TXEN, WriteTxen, [](const GameData& g) { return !g.gameEnd.empty(); })    \
    X(SHDR, WriteShdr, [](const GameData& g) { return !g.shaders.empty(); })    \
    X(FONT, WriteFont, [](const GameData& g) { return !g.fonts.empty(); })      \
    X(TMLN, WriteTmln, [](const GameData&) { return true; })                    \
    X(OBJT, WriteObjt, [](const GameData&) { return true; })                    \
    X(ROOM, WriteRoom, [](const GameData&) { return true; })                    \
    X(TPAG, WriteTpag, [](const GameData& g) { return !g.pageEntries.empty(); }) \
    X(CODE, WriteCode, HasBytecode)                                             \
    X(VARI, WriteVari, [](const GameData& g) { return !g.variables.empty(); })  \
    X(FUNC, WriteFunc, [](const GameData& g) { return !g.functions.empty(); })  \
    X(TAGS, WriteTags, [](const GameData& g) { return !g.tags.Empty(); })       \
    X(PSYS, WritePsys, [](const GameData& g) { return !g.particleSystems.empty(); }) \
    X(FEDS, WriteFeds, [](const GameData& g) { return !g.effects.empty(); })    \
    X(STRG, WriteStrg, [](const GameData&) { return true; })                    \
    X(TXTR, WriteTxtr, [](const GameData& g) { return !g.textures.empty(); })   \
    X(EMBI, WriteEmbi, [](const GameData& g) { return !g.embeddedImages.empty(); }) \
    X(TGIN, WriteTgin, [](const GameData& g) { return !g.textureGroups.empty(); })
// clang-format on

} // namespace datafile
