#include "draw/text_functions.h"

#include "draw/draw_entries.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/console.h"
#include "gfx/font/font.h"
#include "gfx/font/font_table.h"
#include "gfx/sprite.h"
#include "gfx/text/text.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"

namespace {

constexpr int32_t kSpreadMin = 2, kSpreadMax = 32;

void SetReal(RValue& result, double value) {
    RValue_Release(&result);
    RValue_InitReal(&result, value);
}

// A real argument clamped to int32 and truncated.
int32_t ClampedInt(const RValue* args, int i) {
    const double v = Arg_GetReal(args, i);
    if (std::isnan(v)) return 0;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The font of argument 0 (a font reference or number) -> null after the reference error or the
// given text when the slot holds no font.
CFontTX* FontArg(const RValue* args, const char* missing) {
    const int32_t index = Arg_GetRefIndex(args, 0, REFTYPE_FONT, Font_Count(), nullptr);
    CFontTX* font = index >= 0 ? Font_Get(index) : nullptr;
    if (!font && index >= 0) ReportRuntimeError("%s", missing);
    return font;
}

BRObjectBase* NewStruct(RValue* out) {
    BRObjectBase* o = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    RValue_Release(out);
    RValue_InitUndefined(out);
    RValue_AssignObject(out, o);
    SetupStructObject(out);
    return o;
}

void Member(BRObjectBase* o, const char* key, double value) {
    RValue_AssignReal(BRObjectBase_VarByName(o, key), value);
}

// The image's top-left on the page: the entry's source position added for fonts with an entry.
void GlyphPosition(const CFontTX& font, const FontGlyph& g, double* x, double* y) {
    *x = g.x;
    *y = g.y;
    if (font.pageEntry) {
        *x += font.pageEntry->sourceX;
        *y += font.pageEntry->sourceY;
    }
}

} // namespace

// ---- Text state ----

void DrawSetFont(int32_t font) {
    Font_SetCurrent(font);
}
void DrawSetHalign(int32_t align) {
    Text_SetHalign(align);
}
void DrawSetValign(int32_t align) {
    Text_SetValign(align);
}

void F_DrawGetFont(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_FONT, Text_GetFont());
}

void F_DrawSetFont(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    Font_SetCurrent(Arg_GetRefIndex(args, 0, REFTYPE_FONT, Font_Count(), nullptr, true));
}

void F_DrawGetHalign(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, Text_GetHalign());
}

void F_DrawSetHalign(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc >= 1) Text_SetHalign(Arg_GetInt32(args, 0));
}

void F_DrawGetValign(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    SetReal(result, Text_GetValign());
}

void F_DrawSetValign(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc >= 1) Text_SetValign(Arg_GetInt32(args, 0));
}

// ---- Measuring ----

void F_StringWidth(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    SetReal(result, Text_GetWidth(Arg_GetString(args, 0), -1, 0));
}

void F_StringHeight(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    SetReal(result, Text_GetHeight(Arg_GetString(args, 0), -1, -1));
}

void F_StringWidthExt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    const char* text = Arg_GetString(args, 0);
    (void)ClampedInt(args, 1); // the separation is read and plays no part in a width
    SetReal(result, Text_GetWidth(text, ClampedInt(args, 2), 0));
}

void F_StringHeightExt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    const char* text = Arg_GetString(args, 0);
    SetReal(result, Text_GetHeight(text, ClampedInt(args, 1), ClampedInt(args, 2)));
}

// ---- Drawing ----

void F_DrawText(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 3) return;
    Text_Draw(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1);
}

void F_DrawTextExt(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 5) return;
    Text_Draw(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), Arg_GetInt32(args, 3),
              Arg_GetInt32(args, 4));
}

void F_DrawTextTransformed(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 6) return;
    Text_DrawTransformed(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1,
                         Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5));
}

void F_DrawTextExtTransformed(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 8) return;
    Text_DrawTransformed(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                         Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetFloat(args, 5),
                         Arg_GetFloat(args, 6), Arg_GetFloat(args, 7));
}

void F_DrawTextColour(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 8) return;
    Text_DrawColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1,
                    Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5),
                    Arg_GetInt32(args, 6), Arg_GetFloat(args, 7));
}

void F_DrawTextExtColour(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 10) return;
    Text_DrawColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                    Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5),
                    Arg_GetInt32(args, 6), Arg_GetInt32(args, 7), Arg_GetInt32(args, 8),
                    Arg_GetFloat(args, 9));
}

void F_DrawTextTransformedColour(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 11) return;
    Text_DrawTransformedColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1,
                               Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                               Arg_GetInt32(args, 6), Arg_GetInt32(args, 7), Arg_GetInt32(args, 8),
                               Arg_GetInt32(args, 9), Arg_GetFloat(args, 10));
}

void F_DrawTextExtTransformedColour(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 13) return;
    Text_DrawTransformedColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                               Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetFloat(args, 5),
                               Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetInt32(args, 8),
                               Arg_GetInt32(args, 9), Arg_GetInt32(args, 10), Arg_GetInt32(args, 11),
                               Arg_GetFloat(args, 12));
}

// ---- Fonts ----

void F_FontGetTexture(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    CFontTX* font = FontArg(args, "trying to get texture from non-existing font");
    if (!font) return;
    RValue_Release(&result);
    RValue_InitPtr(&result, reinterpret_cast<void*>(font->GetTexture()));
}

void F_FontGetUVs(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    CFontTX* font = FontArg(args, "trying to get texture from non-existing font");
    if (!font) return;
    double uvs[4] = {0, 0, 1, 1};
    if (const TPageEntry* e = font->pageEntry) {
        const TexturePage* page = TexturePage_Find(e->page);
        if (page && page->width > 0 && page->height > 0) {
            uvs[0] = double(e->sourceX) / page->width;
            uvs[1] = double(e->sourceY) / page->height;
            uvs[2] = double(e->sourceX + e->sourceWidth) / page->width;
            uvs[3] = double(e->sourceY + e->sourceHeight) / page->height;
        }
    }
    RValue_Release(&result);
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    result.pArray = Array_Create();
    Array_SetLength(result.pArray, 4);
    for (int i = 0; i < 4; ++i) RValue_InitReal(&result.pArray->items[i], uvs[i]);
}

void F_FontCacheGlyph(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    CFontTX* font = FontArg(args, "trying to get texture from non-existing font");
    if (!font) return;
    const FontGlyph* g = font->GetGlyph(Arg_GetInt32(args, 1), true);
    if (!g) return;
    double x, y;
    GlyphPosition(*font, *g, &x, &y);
    BRObjectBase* o = NewStruct(&result);
    Member(o, "x", x);
    Member(o, "y", y);
}

void F_FontEnableSDF(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    CFontTX* font = FontArg(args, "font_enable_sdf() - font not found");
    if (!font) return;
    if (!font->IsFreeType()) {
        ReportRuntimeError("%s", "font_enable_sdf() - SDF rendering mode can only be dynamically "
                                 "enabled\\disabled for freetype fonts added using font_add()");
        return;
    }
    font->EnableSDF(Arg_GetBool(args, 1));
}

void F_FontGetSDFEnabled(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    CFontTX* font = FontArg(args, "font_get_sdf_enabled() - font not found");
    if (font) SetReal(result, font->IsSDF() ? 1 : 0);
}

void F_FontSDFSpread(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    CFontTX* font = FontArg(args, "font_sdf_spread() - font not found");
    if (!font) return;
    if (!font->IsFreeType()) {
        ReportRuntimeError("%s",
                           "font_sdf_spread() - SDF spread value can only be changed for freetype fonts "
                           "added using font_add()");
        return;
    }
    const int32_t spread = Arg_GetInt32(args, 1);
    if (spread < kSpreadMin || spread > kSpreadMax) {
        g_pDebugConsole->Output(
            "font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
            spread, kSpreadMin, kSpreadMax);
        return;
    }
    font->SetSDFSpread(spread);
}

void F_FontGetSDFSpread(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    CFontTX* font = FontArg(args, "font_get_sdf_spread() - font not found");
    if (font) SetReal(result, font->GetSDFSpread());
}

void F_FontEnableEffects(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 2) return;
    CFontTX* font = Font_Get(Arg_GetInt32(args, 0));
    if (!font) {
        ReportRuntimeError("%s", "font_enable_effects() - font not found");
        return;
    }
    font->effects.enabled = Arg_GetBool(args, 1);
    if (argc > 2 && (args[2].kind & KIND_MASK) == VALUE_OBJECT && args[2].pObj &&
        args[2].pObj->m_objectKind == OBJECT_KIND_STRUCT)
        font->SetEffectParams(args[2]);
}

void F_FontGetInfo(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const int32_t index = Arg_GetRefIndex(args, 0, REFTYPE_FONT, Font_Count(), nullptr);
    CFontTX* font = index >= 0 ? Font_Get(index) : nullptr;
    if (!font) return;
    BRObjectBase* o = NewStruct(&result);
    Member(o, "ascenderOffset", font->ascenderOffset);
    Member(o, "ascender", font->ascender);
    Member(o, "size", font->GetSize());
    RValue* sprite = BRObjectBase_VarByName(o, "spriteIndex");
    RValue_Release(sprite);
    RValue_InitRefValue(sprite, REFTYPE_SPRITE, font->spriteIndex);
    Member(o, "texture", font->pageEntry ? font->pageEntry->page : font->texture);
    RValue_SetString(BRObjectBase_VarByName(o, "name"), font->GetFontName());
    RValue_AssignBool(BRObjectBase_VarByName(o, "bold"), font->IsBold());
    RValue_AssignBool(BRObjectBase_VarByName(o, "italic"), font->IsItalic());
    RValue_AssignBool(BRObjectBase_VarByName(o, "freetype"), font->IsFreeType());
    Member(o, "sdfSpread", font->GetSDFSpread());
    RValue_AssignBool(BRObjectBase_VarByName(o, "sdfEnabled"), font->IsSDF());
    RValue_AssignBool(BRObjectBase_VarByName(o, "effectsEnabled"), font->effects.enabled);
    font->GetEffectParams(BRObjectBase_VarByName(o, "effectParams"));
    BRObjectBase* glyphs = NewStruct(BRObjectBase_VarByName(o, "glyphs"));
    const bool spriteFont = font->spriteIndex >= 0;
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        const FontGlyph& g = *font->glyphs[i];
        std::string name;
        if (g.character == 0) {
            char buffer[24];
            snprintf(buffer, sizeof buffer, "NP%d", static_cast<int>(i));
            name = buffer;
        } else {
            Text_AppendUtf8(name, g.character);
        }
        BRObjectBase* m = NewStruct(BRObjectBase_VarByName(glyphs, name.c_str()));
        if (spriteFont) {
            Member(m, "char", g.w);
            continue;
        }
        double x, y;
        GlyphPosition(*font, g, &x, &y);
        Member(m, "char", g.character);
        Member(m, "x", x);
        Member(m, "y", y);
        Member(m, "w", g.w);
        Member(m, "h", g.h);
        Member(m, "shift", g.shift);
        Member(m, "offset", g.offset);
        Member(m, "yoffset", g.yoffset);
        if (g.kerningCount > 0) {
            RValue* k = BRObjectBase_VarByName(m, "kerning");
            RValue_Release(k);
            k->flags = 0;
            k->kind = VALUE_ARRAY;
            k->pArray = Array_Create();
            Array_SetLength(k->pArray, 2 * g.kerningCount);
            const int16_t* pairs = g.Kerning();
            for (int32_t p = 0; p < 2 * g.kerningCount; ++p)
                RValue_InitReal(&k->pArray->items[p],
                                p % 2 == 0 ? double(uint16_t(pairs[p])) : double(pairs[p]));
        }
    }
}
