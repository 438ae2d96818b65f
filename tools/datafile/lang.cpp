// LANG: language tables. Offsets from the start of the chunk data (texts as file offsets):
//   0 u32 1 (not read)   4 u32 L languages   8 u32 E entries   12 + 4e name of entry e
//   then per language l, at 12 + 4E + 4(E + 2)l: its name, its region, its E texts.
#include "chunks.h"

namespace datafile {

void WriteLang(BuildContext& ctx) {
    ByteWriter& out = ctx.out;
    const LanguageTablesDef& tables = ctx.game.languages;
    out.U32(1);
    out.U32(static_cast<uint32_t>(tables.languages.size()));
    out.U32(static_cast<uint32_t>(tables.entries.size()));
    for (const std::string& entry : tables.entries) ctx.Str(entry);
    for (const LanguageDef& language : tables.languages) {
        ctx.Str(language.name);
        ctx.Str(language.region);
        for (size_t e = 0; e < tables.entries.size(); ++e) {
            if (e < language.texts.size())
                ctx.Str(language.texts[e]);
            else
                out.U32(0);
        }
    }
}

} // namespace datafile
