// The layer animation step (CRoom::UpdateLayers): once per step, after the instances' image advance
// and before Begin Step. It allocates nothing.
#include <cmath>

#include "gfx/background.h"
#include "gfx/sprite.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/layers/layer_records.h"
#include "world/room.h"

namespace {

// One wrap into 0..frames: a step never adds or subtracts the frame count more than once.
float WrapOnce(float index, int32_t frames) {
    const float n = static_cast<float>(frames);
    if (index >= n) return index - n;
    if (index < 0) return index + n;
    return index;
}

void StepBackground(LayerBackground* b, double fps) {
    if (b->speed_type == 1) {
        b->image_index += b->image_speed;
    } else if (fps != 0) {
        b->image_index += static_cast<float>(b->image_speed / fps);
    }
    b->image_index = WrapOnce(b->image_index, Sprite_GetFrameCount(b->sprite_index));
}

void StepSprite(LayerSpriteElement* e, double fps) {
    const CSprite* sprite = Sprite_Get(e->sprite_index);
    // Sprites whose frames come from a sequence move their head through the sequence here once
    // sprites carry sequences; every sprite so far takes its frames from its own images.
    if (!sprite || fps == 0) return;
    const double d = sprite->playbackSpeedType == SPRITE_SPEED_PER_FRAME ? 1.0 : fps;
    e->image_index += static_cast<float>(sprite->playbackSpeed / d * e->image_speed);
    e->image_index = WrapOnce(e->image_index, Sprite_GetFrameCount(e->sprite_index));
}

void StepTilemap(TilemapElement* e, double fps) {
    const CBackground* tileset = Background_Get(e->tileset_index);
    if (!tileset || tileset->framesPerTile <= 0) return;
    // A tileset without a frame length, or a game speed of 0, would make the frame infinite or NaN:
    // such tilemaps stay on their frame, as backgrounds at speed 0 do.
    if (tileset->frameTime <= 0 || fps == 0) return;
    const double step = (1000000.0 / static_cast<double>(tileset->frameTime)) / fps;
    e->animationFrame = static_cast<float>(std::fmod(static_cast<double>(e->animationFrame) + step,
                                                     static_cast<double>(tileset->framesPerTile)));
}

} // namespace

void CRoom::UpdateLayers() {
    UpdateLayers(Timing_GetFPS());
}

void CRoom::UpdateLayers(double fps) {
    for (RoomLayer* layer = m_layersFirst; layer; layer = layer->next) {
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        for (LayerElement* element = layer->first; element; element = element->next) {
            switch (element->type) {
            case LAYER_ELEMENT_BACKGROUND:
                if (LayerBackground* b = static_cast<LayerBackgroundElement*>(element)->background)
                    StepBackground(b, fps);
                continue;
            case LAYER_ELEMENT_SPRITE:
                StepSprite(static_cast<LayerSpriteElement*>(element), fps);
                continue;
            case LAYER_ELEMENT_TILEMAP:
                StepTilemap(static_cast<TilemapElement*>(element), fps);
                continue;
            case LAYER_ELEMENT_INSTANCE: {
                // Deactivated instances' elements come after every other element of a room layer.
                const CInstance* instance = static_cast<LayerInstanceElement*>(element)->instance;
                if (layer->kind == LAYER_KIND_ROOM && instance &&
                    (instance->m_Instflags & INSTFLAG_DEACTIVATED))
                    break;
                continue;
            }
            default:
                continue;
            }
            break; // the first deactivated instance ends this layer's walk
        }
    }
}
