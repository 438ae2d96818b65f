// A room definition's layers from its layer list in the data file.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/data_file.h"
#include "runtime/arguments.h"
#include "runtime/error_report.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layers.h"
#include "world/layers/tilemap.h"
#include "world/room.h"

namespace {

enum RoomDataLayerType : int32_t {
    DATA_LAYER_BACKGROUND = 1,
    DATA_LAYER_INSTANCES = 2,
    DATA_LAYER_ASSETS = 3,
    DATA_LAYER_TILES = 4,
    DATA_LAYER_EFFECT = 6,
};

enum EffectValueType : int32_t {
    EFFECT_VALUE_NUMBER = 0,
    EFFECT_VALUE_COLOUR = 1,
    EFFECT_VALUE_SAMPLER = 2,
};

float Alpha(uint32_t colour) {
    return static_cast<float>(colour >> 24) / 255.0f;
}

char* CopyText(const char* text) {
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

// The conversions of the argument readers on a text, without their error: a text that is no number
// gives 0.
template <typename F>
auto ReadNumber(const char* text, F read) {
    RValue value;
    RValue_InitUndefined(&value);
    RValue_SetString(&value, text);
    const bool saved = g_ErrorsSuppressed;
    g_ErrorsSuppressed = true;
    auto number = read(&value);
    g_ErrorsSuppressed = saved;
    RValue_Release(&value);
    return number;
}

float NumberValue(const char* text) {
    return ReadNumber(text, [](const RValue* v) { return Arg_GetFloat(v, 0); });
}

// "#RRGGBBAA"-style text: the hexadecimal number after the "#" (as "0x..." cut to 15 characters);
// its bytes from the lowest up, each / 255.
void ColourValue(const char* text, float out[4]) {
    std::string number = text[0] == '#' ? "0x" + std::string(text + 1) : std::string(text);
    if (number.size() > 15) number.resize(15);
    const uint32_t word = ReadNumber(number.c_str(), [](const RValue* v) { return Arg_GetUInt32(v, 0); });
    for (int k = 0; k < 4; ++k) out[k] = static_cast<float>((word >> (8 * k)) & 0xFF) / 255.0f;
}

// Reads the layer list of one room, failing with a report that names the room.
class LayerListReader {
public:
    LayerListReader(CRoom* room, const FileView& view, const char* roomName)
        : room_(room), view_(view), roomName_(roomName ? roomName : "") {}

    bool Read(uint64_t list) {
        if (!view_.Has(list, 4)) return Fail("its layer list lies outside the file");
        const uint32_t count = view_.U32(list);
        if (!view_.Has(list + 4, 4ull * count))
            return Fail("its layer list of %u layers runs past the end of the file", count);
        for (uint32_t i = 0; i < count; ++i) {
            if (!ReadLayer(view_.U32(list + 4 + 4ull * i))) return false;
        }
        return true;
    }

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char what[256];
        va_list args;
        va_start(args, format);
        vsnprintf(what, sizeof what, format, args);
        va_end(args);
        return DataFile_Error("room \"%s\": %s", roomName_, what);
    }

    // The text a word names: null for offset 0; false when it lies outside the file.
    bool Text(uint64_t word, const char* what, const char** text) {
        const uint32_t offset = view_.U32(word);
        *text = nullptr;
        if (offset == 0) return true;
        *text = view_.Text(offset);
        return *text ? true : Fail("the %s at offset %u is not a text inside the file", what, offset);
    }

    // A list of record offsets: count (0 or less: none) and the offsets, each record inside the file.
    bool RecordList(uint64_t at, uint64_t recordBytes, const char* what, std::vector<uint64_t>* records) {
        records->clear();
        if (at == 0) return true;
        if (!view_.Has(at, 4)) return Fail("its %s list lies outside the file", what);
        const int32_t count = view_.I32(at);
        if (count <= 0) return true;
        if (!view_.Has(at + 4, 4ull * static_cast<uint64_t>(count)))
            return Fail("its %s list of %d entries runs past the end of the file", what, count);
        for (int32_t i = 0; i < count; ++i) {
            const uint64_t record = view_.U32(at + 4 + 4ull * static_cast<uint64_t>(i));
            if (!view_.Has(record, recordBytes)) return Fail("a %s record lies outside the file", what);
            records->push_back(record);
        }
        return true;
    }

    // A fresh element with the next id, filled, then inserted into the layer.
    template <typename T, typename Fill>
    void AddElement(RoomLayer* layer, const char* name, Fill fill) {
        T* e = ElementPool::Take<T>();
        e->id = Layer_TakeElementId();
        e->name = name;
        fill(e);
        Layer_InsertElement(room_, layer, e, false);
    }

    bool ReadLayer(uint64_t record) {
        if (!view_.Has(record, 48)) return Fail("a layer record lies outside the file");
        const uint32_t params = view_.U32(record + 44);
        if (!view_.Has(record + 48, 12ull * params))
            return Fail("a layer's %u effect parameters run past the end of the file", params);
        const char* name;
        const char* effectType;
        if (!Text(record, "layer name", &name) || !Text(record + 40, "effect type", &effectType))
            return false;
        LayerEffectInfo* effect = nullptr;
        if (effectType && !ReadEffect(record, params, effectType, &effect)) return false;

        RoomLayer* layer = LayerPool::Take();
        layer->name = name;
        layer->id = view_.I32(record + 4);
        layer->depth = view_.I32(record + 12);
        layer->xoffset = view_.F32(record + 16);
        layer->yoffset = view_.F32(record + 20);
        layer->hspeed = view_.F32(record + 24);
        layer->vspeed = view_.F32(record + 28);
        layer->visible = view_.U32(record + 32) != 0;
        layer->effectEnabled = layer->effectToBeEnabled = view_.U32(record + 36) != 0;
        layer->effectInfo = effect;
        // In the room from here on, so a failure below leaves nothing the room does not free.
        Layer_LinkLayer(room_, layer);
        Layer_RaiseRoomMaxLayerId(layer->id);

        const uint64_t d = record + 48 + 12ull * params;
        switch (view_.I32(record + 8)) {
        case DATA_LAYER_BACKGROUND:
            return ReadBackground(layer, d);
        case DATA_LAYER_INSTANCES:
            return ReadInstances(layer, d);
        case DATA_LAYER_ASSETS:
            return ReadAssets(layer, d);
        case DATA_LAYER_TILES:
            return ReadTiles(layer, d);
        case DATA_LAYER_EFFECT:
            if (layer->effectInfo) layer->effectInfo->singleLayerOnly = false;
            return true;
        default:
            return true;
        }
    }

    // Entries whose value names a ".png" or ".jpg" file are skipped; runs of consecutive entries
    // of one name make one parameter.
    bool ReadEffect(uint64_t record, uint32_t count, const char* type, LayerEffectInfo** out) {
        struct Entry {
            int32_t type;
            const char* name;
            const char* value;
        };
        std::vector<Entry> entries;
        for (uint32_t k = 0; k < count; ++k) {
            const uint64_t at = record + 48 + 12ull * k;
            Entry e{view_.I32(at), nullptr, nullptr};
            if (!Text(at + 4, "effect parameter name", &e.name) ||
                !Text(at + 8, "effect parameter value", &e.value))
                return false;
            if (!e.name) e.name = "";
            if (!e.value) e.value = "";
            if (strstr(e.value, ".png") || strstr(e.value, ".jpg")) continue;
            if (e.type < EFFECT_VALUE_NUMBER || e.type > EFFECT_VALUE_SAMPLER) continue;
            entries.push_back(e);
        }
        auto* info = new LayerEffectInfo();
        info->type = CopyText(type);
        info->singleLayerOnly = true;
        std::vector<LayerEffectParam> built;
        for (size_t i = 0; i < entries.size();) {
            size_t end = i + 1;
            while (end < entries.size() && strcmp(entries[end].name, entries[i].name) == 0) ++end;
            const int32_t runType = entries[i].type;
            const size_t n = end - i;
            LayerEffectParam p;
            p.name = CopyText(entries[i].name);
            if (runType == EFFECT_VALUE_SAMPLER) {
                p.kind = LAYER_EFFECT_STRINGS;
                p.count = static_cast<int32_t>(n);
                auto* strings = new char*[n];
                for (size_t k = 0; k < n; ++k) strings[k] = CopyText(entries[i + k].value);
                p.values = strings;
            } else {
                const size_t per = runType == EFFECT_VALUE_COLOUR ? 4 : 1;
                p.kind = LAYER_EFFECT_FLOATS;
                p.count = static_cast<int32_t>(n * per);
                auto* floats = new float[n * per];
                for (size_t k = 0; k < n; ++k) {
                    if (per == 4)
                        ColourValue(entries[i + k].value, &floats[4 * k]);
                    else
                        floats[k] = NumberValue(entries[i + k].value);
                }
                p.values = floats;
            }
            built.push_back(p);
            i = end;
        }
        info->paramCount = static_cast<int32_t>(built.size());
        if (!built.empty()) {
            info->params = new LayerEffectParam[built.size()];
            for (size_t k = 0; k < built.size(); ++k) info->params[k] = built[k];
        }
        *out = info;
        return true;
    }

    bool ReadBackground(RoomLayer* layer, uint64_t d) {
        if (!view_.Has(d, 40)) return Fail("a background layer's data runs past the end of the file");
        auto* b = new LayerBackground{};
        const uint32_t colour = view_.U32(d + 24);
        b->visible = view_.U32(d) != 0;
        b->foreground = view_.U32(d + 4) != 0;
        b->sprite_index = view_.I32(d + 8);
        b->htiled = view_.U32(d + 12) != 0;
        b->vtiled = view_.U32(d + 16) != 0;
        b->stretch = view_.U32(d + 20) != 0;
        b->blendColour = colour & 0xFFFFFF;
        b->blendAlpha = Alpha(colour);
        b->image_index = view_.F32(d + 28);
        b->image_speed = view_.F32(d + 32);
        b->speed_type = view_.I32(d + 36);
        b->xscale = b->yscale = 1.0f;
        AddElement<LayerBackgroundElement>(layer, layer->name,
                                           [&](LayerBackgroundElement* e) { e->background = b; });
        return true;
    }

    bool ReadInstances(RoomLayer* layer, uint64_t d) {
        if (!view_.Has(d, 4)) return Fail("an instance layer's data runs past the end of the file");
        const int32_t count = view_.I32(d);
        if (count <= 0) return true;
        if (!view_.Has(d + 4, 4ull * static_cast<uint64_t>(count)))
            return Fail("an instance layer lists %d instances past the end of the file", count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = view_.I32(d + 4 + 4ull * static_cast<uint64_t>(i));
            AddElement<LayerInstanceElement>(layer, nullptr,
                                             [&](LayerInstanceElement* e) { e->inst_id = id; });
        }
        return true;
    }

    bool ReadAssets(RoomLayer* layer, uint64_t d) {
        if (!view_.Has(d, 20)) return Fail("an asset layer's data runs past the end of the file");
        std::vector<uint64_t> records;
        if (!RecordList(view_.U32(d), sizeof(LegacyTileRecord), "legacy tile", &records)) return false;
        for (uint64_t r : records) {
            LegacyTileRecord t;
            memcpy(&t, view_.Base() + r, sizeof t);
            AddElement<LayerTileElement>(layer, nullptr, [&](LayerTileElement* e) {
                e->visible = true;
                e->sprite_index = t.sprite;
                e->x = static_cast<float>(t.x);
                e->y = static_cast<float>(t.y);
                e->width = t.width;
                e->height = t.height;
                e->image_xscale = t.xscale;
                e->image_yscale = t.yscale;
                e->image_blend = t.colour & 0xFFFFFF;
                e->image_alpha = Alpha(t.colour);
                e->xo = t.left;
                e->yo = t.top;
            });
        }
        if (!RecordList(view_.U32(d + 4), 44, "sprite", &records)) return false;
        for (uint64_t r : records) {
            const char* name;
            if (!Text(r, "sprite element name", &name)) return false;
            AddElement<LayerSpriteElement>(layer, name, [&](LayerSpriteElement* e) {
                const uint32_t colour = view_.U32(r + 24);
                e->sprite_index = view_.I32(r + 4);
                e->x = static_cast<float>(view_.I32(r + 8));
                e->y = static_cast<float>(view_.I32(r + 12));
                e->image_xscale = view_.F32(r + 16);
                e->image_yscale = view_.F32(r + 20);
                e->image_blend = colour & 0xFFFFFF;
                e->image_alpha = Alpha(colour);
                e->image_speed = view_.F32(r + 28);
                e->speed_type = view_.I32(r + 32);
                e->image_index = e->headPosition = view_.F32(r + 36);
                e->image_angle = view_.F32(r + 40);
            });
        }
        if (!RecordList(view_.U32(d + 8), 44, "sequence", &records)) return false;
        for (uint64_t r : records) {
            const char* name;
            if (!Text(r, "sequence element name", &name)) return false;
            AddElement<LayerSequenceElement>(layer, name, [&](LayerSequenceElement* e) {
                const uint32_t colour = view_.U32(r + 24);
                e->seq_id = view_.I32(r + 4);
                e->x = static_cast<float>(view_.I32(r + 8));
                e->y = static_cast<float>(view_.I32(r + 12));
                e->image_xscale = view_.F32(r + 16);
                e->image_yscale = view_.F32(r + 20);
                e->image_blend = colour & 0xFFFFFF;
                e->image_alpha = Alpha(colour);
                e->image_speed = view_.F32(r + 28);
                e->speedType = view_.I32(r + 32);
                e->head_position = view_.F32(r + 36);
                e->image_angle = view_.F32(r + 40);
            });
        }
        if (!RecordList(view_.U32(d + 12), 36, "particle system", &records)) return false;
        for (uint64_t r : records) {
            const char* name;
            if (!Text(r, "particle system element name", &name)) return false;
            AddElement<LayerParticleElement>(layer, name, [&](LayerParticleElement* e) {
                const uint32_t colour = view_.U32(r + 28);
                e->system = view_.I32(r + 4);
                e->ps = view_.I32(r + 8);
                e->x = static_cast<float>(view_.I32(r + 12));
                e->y = static_cast<float>(view_.I32(r + 16));
                e->xscale = view_.F32(r + 20);
                e->yscale = view_.F32(r + 24);
                e->blend = colour & 0xFFFFFF;
                e->alpha = Alpha(colour);
                e->angle = view_.F32(r + 32);
            });
        }
        if (!RecordList(view_.U32(d + 16), 80, "text", &records)) return false;
        for (uint64_t r : records) {
            const char* name;
            const char* text;
            if (!Text(r, "text element name", &name) || !Text(r + 40, "text element text", &text))
                return false;
            AddElement<LayerTextElement>(layer, name, [&](LayerTextElement* e) {
                const uint32_t colour = view_.U32(r + 28);
                e->x = static_cast<float>(view_.I32(r + 4));
                e->y = static_cast<float>(view_.I32(r + 8));
                e->font_index = view_.I32(r + 12);
                e->xscale = view_.F32(r + 16);
                e->yscale = view_.F32(r + 20);
                e->angle = view_.F32(r + 24);
                e->blend = colour & 0xFFFFFF;
                e->alpha = Alpha(colour);
                e->xorigin = view_.F32(r + 32);
                e->yorigin = view_.F32(r + 36);
                e->text = text;
                e->alignment = view_.U32(r + 44);
                e->char_spacing = view_.F32(r + 48);
                e->line_spacing = view_.F32(r + 52);
                e->paragraph_spacing = view_.F32(r + 56);
                e->frame_width = view_.F32(r + 60);
                e->frame_height = view_.F32(r + 64);
                e->wrap = view_.I32(r + 68) != 0;
                e->wrap_mode = view_.I32(r + 72);
                e->origin = view_.I32(r + 76);
            });
        }
        return true;
    }

    bool ReadTiles(RoomLayer* layer, uint64_t d) {
        if (!view_.Has(d, 12)) return Fail("a tile layer's data runs past the end of the file");
        const int32_t tileset = view_.I32(d);
        if (tileset < 0) return true;
        const int32_t width = view_.I32(d + 4);
        const int32_t height = view_.I32(d + 8);
        const uint64_t coded = d + 12;
        const uint64_t codedBytes = view_.Size() - coded;
        const uint64_t cells =
            static_cast<uint64_t>(width < 0 ? 0 : width) * static_cast<uint64_t>(height < 0 ? 0 : height);
        if (width < 0 || height < 0 || cells > Tilemap_MaxCodedCells(codedBytes))
            return Fail("a tile layer of %d x %d cells cannot be held by the file", width, height);
        AddElement<TilemapElement>(layer, layer->name, [&](TilemapElement* e) {
            e->tileset_index = tileset;
            e->width = width;
            e->height = height;
            // Still coded; decoded when the definition is copied. Nothing is left to point at when
            // the coded cells would start at the end of the file.
            e->cells = codedBytes > 0 ? reinterpret_cast<uint32_t*>(view_.Base() + coded) : nullptr;
        });
        return true;
    }

    CRoom* room_;
    const FileView& view_;
    const char* roomName_;
};

} // namespace

bool Layer_LoadRoomLayers(CRoom* room, const FileView& view, uint64_t list, const char* roomName) {
    if (!Layer_PoolsMade()) Layer_InitPools();
    if (!room || list == 0) return true;
    return LayerListReader(room, view, roomName).Read(list);
}
