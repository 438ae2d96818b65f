#include "draw/layer_draw.h"

#include <algorithm>
#include <cmath>

#include "draw/camera_manager.h"
#include "draw/draw_clear.h"
#include "draw/drawing_instance.h"
#include "draw/effects/effect_instance.h"
#include "draw/gui_pass.h"
#include "draw/script_reference.h"
#include "draw/sequence_element.h"
#include "draw/shader_select.h"
#include "draw/text_element.h"
#include "draw/tile_draw.h"
#include "draw/window_state.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/nine_slice.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "runtime/calls.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_names.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/event_object_lists.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/layers/layer_draw_depth.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/layer_view_state.h"
#include "world/layers/layers.h"
#include "world/object_type.h"
#include "world/room.h"

LayerDrawHooks g_LayerDrawHooks;

namespace {

// The flag the layer script instance carries while a layer script runs (its layer id field names
// the layer).
constexpr uint32_t kRunningLayerScript = 0x400;
// Marked, deactivated, visible and destroyed under rollback: drawable when only visible is set.
constexpr uint32_t kDrawableMask =
    INSTFLAG_MARKED | INSTFLAG_DEACTIVATED | INSTFLAG_VISIBLE | INSTFLAG_ROLLBACK_DESTROYED;
// Both set: the instance is drawn by the sequence that drives it, not by its layer.
constexpr uint32_t kDrawnBySequence = INSTFLAG_SEQUENCE_TRACK | INSTFLAG_DRAWN_BY_SEQUENCE;

bool Drawable(const CInstance* instance) {
    return (instance->m_Instflags & kDrawableMask) == INSTFLAG_VISIBLE;
}

bool DrawnByLayer(const CInstance* instance) {
    return (instance->m_Instflags & kDrawnBySequence) != kDrawnBySequence;
}

// The event variables a layer hook or script sees: the draw event and the layer id.
class EventScope {
public:
    EventScope(int32_t type, int32_t subtype, int32_t layerId)
        : type_(g_EventType), number_(g_EventNumber), object_(g_EventObject) {
        g_EventType = type, g_EventNumber = subtype, g_EventObject = layerId;
    }
    ~EventScope() { g_EventType = type_, g_EventNumber = number_, g_EventObject = object_; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

private:
    int32_t type_, number_, object_;
};

void SetLayerDepth(const RoomLayer* layer) {
    SetCurrentDrawDepth(g_LayerForceDrawDepth ? g_LayerForcedDepth
                                              : static_cast<float>(std::clamp(layer->depth, -16000, 16000)));
}

// Steps 1 to 4 around a layer (the view state only for walks that keep it).
void BeginLayer(RoomLayer* layer, int32_t type, int32_t subtype, bool viewState, bool scripts) {
    if (viewState) LayerViewState_Save(layer);
    Layer_CallEffectHook(layer, "layer_begin", type, subtype);
    if (layer->shaderID != -1) Layer_SetShader(layer->shaderID);
    if (scripts) Layer_RunScript(layer->id, layer->beginScript, type, subtype);
}

// Step 7: end script, shader reset, end hook, view state.
void EndLayer(RoomLayer* layer, int32_t type, int32_t subtype, bool viewState, bool scripts) {
    if (scripts) Layer_RunScript(layer->id, layer->endScript, type, subtype);
    if (layer->shaderID != -1) Layer_ResetShader();
    Layer_CallEffectHook(layer, "layer_end", type, subtype);
    if (viewState) LayerViewState_Restore(layer);
}

// ---- elements of the Draw walk ----

void DrawInstance(CInstance* instance) {
    if (!Drawable(instance) || !DrawnByLayer(instance)) return;
    Layer_DrawInstanceBody(instance);
}

} // namespace

void Layer_DrawInstanceBody(CInstance* instance) {
    CObjectType* object = instance->m_pObject;
    if (object && object->HasEvent(EVENT_DRAW, EVENT_DRAW_NORMAL)) {
        g_pDrawingInstance = instance;
        PerformEventGuarded(instance, instance, EVENT_DRAW, EVENT_DRAW_NORMAL);
        g_pDrawingInstance = nullptr;
        return;
    }
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    if (!sprite) return;
    SpriteInstanceView view{instance->GetImageIndex(),
                            instance->i_x,
                            instance->i_y,
                            instance->i_imagescalex,
                            instance->i_imagescaley,
                            instance->i_imageangle,
                            static_cast<int32_t>(instance->i_imageblend & 0xFFFFFFu),
                            instance->i_imagealpha,
                            instance};
    if (sprite->type == SPRITE_TYPE_SKELETON) {
        // A skeleton is posed at the frame the step reached, wraps included.
        view.imageIndex += instance->i_imagewrapoffset;
        instance->i_imagewrapoffset = 0;
    }
    g_pDrawingInstance = instance;
    if (instance->m_Instflags & INSTFLAG_SIMPLE_DRAW)
        sprite->DrawSimpleInstance(view);
    else
        sprite->DrawInstance(view);
    g_pDrawingInstance = nullptr;
}

bool Layer_InstanceDrawable(const CInstance* instance) {
    return Drawable(instance);
}

namespace {

// A tile's rectangle at its offset position, normalised, touching the culling rectangle (edges
// included) -> the part of the sprite's image 0 drawn.
void DrawTilePart(const RoomLayer* layer, int32_t spriteIndex, float x, float y, int32_t left, int32_t top,
                  int32_t width, int32_t height, float xscale, float yscale, uint32_t blend, float alpha) {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite) return;
    const float x0 = x + layer->xoffset, y0 = y + layer->yoffset;
    const float x1 = x0 + static_cast<float>(width) * xscale, y1 = y0 + static_cast<float>(height) * yscale;
    const ViewCullRect& view = g_ViewCullRect;
    if (std::max(x0, x1) < view.left || std::min(x0, x1) > view.right || std::max(y0, y1) < view.top ||
        std::min(y0, y1) > view.bottom)
        return;
    sprite->DrawPart(0.0f, static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
                     static_cast<float>(height), x0, y0, xscale, yscale,
                     static_cast<int32_t>(blend & 0xFFFFFFu), alpha);
}

void DrawTileList(const RoomLayer* layer, const LayerTileListElement* list) {
    for (const TileBlock* block = list->firstBlock; block; block = block->next) {
        for (int32_t i = 0; i < block->used && i < TILE_BLOCK_SLOTS; ++i) {
            const LegacyTile& t = block->tiles[i];
            if (!t.visible) continue;
            DrawTilePart(layer, t.background, t.x, t.y, t.left, t.top, t.width, t.height, t.xscale, t.yscale,
                         t.blend, t.alpha);
        }
    }
}

void DrawSpriteElement(const RoomLayer* layer, const LayerSpriteElement* e) {
    const CSprite* sprite = Sprite_Get(e->sprite_index);
    if (!sprite) return;
    const int32_t blend = static_cast<int32_t>(e->image_blend & 0xFFFFFFu);
    const float x = e->x + layer->xoffset, y = e->y + layer->yoffset;
    if (e->tileHorizontally || e->tileVertically) {
        sprite->DrawTiled(e->image_index, x, y, e->image_xscale, e->image_yscale, e->tileHorizontally,
                          e->tileVertically, e->tilingRegion[0], e->tilingRegion[1], e->tilingRegion[2],
                          e->tilingRegion[3], blend, e->image_alpha);
    } else {
        sprite->Draw(e->image_index, x, y, e->image_xscale, e->image_yscale, e->image_angle, blend,
                     e->image_alpha);
    }
}

void DrawElement(RoomLayer* layer, LayerElement* element) {
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND:
        Layer_DrawBackground(layer, static_cast<LayerBackgroundElement*>(element));
        break;
    case LAYER_ELEMENT_TILELIST:
        DrawTileList(layer, static_cast<LayerTileListElement*>(element));
        break;
    case LAYER_ELEMENT_SPRITE:
        DrawSpriteElement(layer, static_cast<LayerSpriteElement*>(element));
        break;
    case LAYER_ELEMENT_TILEMAP:
        Layer_DrawTilemap(layer, static_cast<TilemapElement*>(element), 0.0f, 0.0f, 0.0f);
        break;
    case LAYER_ELEMENT_PARTICLE: {
        const auto* e = static_cast<LayerParticleElement*>(element);
        if (g_LayerDrawHooks.particleSystemDraw)
            g_LayerDrawHooks.particleSystemDraw(e->system, e->blend, e->alpha);
        break;
    }
    case LAYER_ELEMENT_TILE: {
        const auto* t = static_cast<LayerTileElement*>(element);
        if (t->visible)
            DrawTilePart(layer, t->sprite_index, t->x, t->y, t->xo, t->yo, t->width, t->height,
                         t->image_xscale, t->image_yscale, t->image_blend, t->image_alpha);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE:
        Layer_DrawSequenceElement(layer, static_cast<LayerSequenceElement*>(element));
        break;
    case LAYER_ELEMENT_TEXT:
        Layer_DrawTextElement(layer, static_cast<LayerTextElement*>(element));
        break;
    default:
        break;
    }
}

// ---- clip rectangles ----

struct ClipState {
    bool applied = false;
    const float* last = nullptr; // the rectangle last applied in this layer
    int32_t saved[4] = {};       // the scissor before the layer
};

bool SameRect(const float* a, const float* b) {
    return a && b && a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void ApplyClip(const RoomLayer* layer, const float* rect) {
    VertexBuilder_Flush();
    float left = rect[0], top = rect[1];
    float width = rect[2] - rect[0] + 1.0f, height = rect[3] - rect[1] + 1.0f;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    if (layer->kind == LAYER_KIND_UI) {
        if (const CCamera* camera = g_CameraManager.GetActiveCamera()) {
            const float sx = camera->GetViewWidth() != 0 ? float(vw) / camera->GetViewWidth() : 1.0f;
            const float sy = camera->GetViewHeight() != 0 ? float(vh) / camera->GetViewHeight() : 1.0f;
            left *= sx, width *= sx, top *= sy, height *= sy;
        }
    }
    if (CurrentRoom && CurrentRoom->m_enableViews) left += float(vx), top += float(vy);
    if (layer->kind == LAYER_KIND_SCREEN_UI) {
        Matrix44 view, inverse;
        float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
        GUI_BuildMatrices(&view, &inverse, &scaleX, &scaleY, &offsetX, &offsetY);
        left = left * scaleX + offsetX, top = top * scaleY + offsetY;
        width *= scaleX, height *= scaleY;
    }
    GR_SetScissor(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                  static_cast<int>(height));
}

void RestoreClip(const ClipState& clip) {
    VertexBuilder_Flush();
    GR_SetScissor(clip.saved[0], clip.saved[1], clip.saved[2], clip.saved[3]);
}

// ---- the event walks ----

// The first instance of an object that can receive an event: null when missing, marked or
// destroyed under rollback.
CInstance* FirstLiveInstance(const CObjectType* object) {
    if (!object || !object->m_instances.first) return nullptr;
    CInstance* instance = object->m_instances.first->instance;
    if (!instance || (instance->m_Instflags & (INSTFLAG_MARKED | INSTFLAG_ROLLBACK_DESTROYED)))
        return nullptr;
    return instance;
}

bool ReceivesEvent(const CInstance* instance, int32_t type, int32_t subtype) {
    return Drawable(instance) && instance->m_pObject && instance->m_pObject->HasEvent(type, subtype);
}

void ClearTarget() {
    GR_Draw_Clear(g_Window.colour);
}

struct EventWalk {
    int32_t type, subtype, mask;
    bool preDraw;    // every visible layer, no view state or depth, scripts always offered
    bool clearFirst; // Pre-Draw: clear just before the first instance gets the event
    bool cleared = false;

    void Send(CInstance* instance) {
        if (clearFirst && !cleared) {
            ClearTarget();
            cleared = true;
        }
        PerformEventGuarded(instance, instance, type, subtype);
    }

    void VisitLayer(RoomLayer* layer, bool scripts) {
        const bool viewState = !preDraw;
        BeginLayer(layer, type, subtype, viewState, scripts);
        if (!preDraw) SetLayerDepth(layer);
        const bool roomLayer = layer->kind == LAYER_KIND_ROOM;
        for (LayerElement* e = layer->first; e;) {
            LayerElement* next = e->next;
            auto* element = LayerElement_As<LayerInstanceElement>(e);
            if (!element) {
                if (roomLayer) break;
                e = next;
                continue;
            }
            CInstance* instance = element->instance;
            if (instance && (instance->m_Instflags & INSTFLAG_DEACTIVATED)) {
                if (roomLayer) break;
            } else if (instance && ReceivesEvent(instance, type, subtype)) {
                Send(instance);
            }
            e = next;
        }
        EndLayer(layer, type, subtype, viewState, scripts);
    }

    // The single-instance shortcut -> true when it decided the walk (nothing more to do).
    bool Shortcut() {
        const EventObjectList& list = EventObjectLists_Get(type, subtype);
        if (list.count == 0) return true;
        CInstance* only = nullptr;
        int32_t live = 0;
        for (int32_t i = 0; i < list.count; ++i) {
            const CObjectType* object = Object_FindByIndex(list.objects[i]);
            if (CInstance* first = FirstLiveInstance(object)) {
                ++live;
                only = first;
            }
        }
        if (live == 0) return true;
        if (list.count != 1 || Object_FindByIndex(list.objects[0])->m_instances.count != 1) return false;
        RoomLayer* layer = Layer_FindLayerById(CurrentRoom, only->m_layerId);
        if (!layer || !layer->visible || !(preDraw || (layer->kind & mask))) return true;
        const bool viewState = !preDraw;
        BeginLayer(layer, type, subtype, viewState, false);
        if (!(only->m_Instflags & INSTFLAG_DEACTIVATED) && ReceivesEvent(only, type, subtype)) {
            if (!preDraw) SetLayerDepth(layer);
            Send(only);
        }
        if (layer->shaderID != -1) Layer_ResetShader();
        Layer_CallEffectHook(layer, "layer_end", type, subtype);
        if (viewState) LayerViewState_Restore(layer);
        return true;
    }

    void Run() {
        if (!CurrentRoom) return;
        const bool scripts = Layer_ScriptInstance() != nullptr;
        if (!scripts && Shortcut()) return;
        for (RoomLayer* layer = CurrentRoom->m_layersLast; layer && CurrentRoom; layer = layer->prev) {
            if (!layer->visible || !(preDraw || (layer->kind & mask))) continue;
            VisitLayer(layer, preDraw || Layer_ScriptInstance() != nullptr);
        }
    }
};

} // namespace

void Layer_SetShader(int32_t shader) {
    if (shader != -1) Shader_Select(shader);
}

void Layer_ResetShader() {
    Shader_ResetSelection();
}

void Layer_CallEffectHook(const RoomLayer* layer, const char* name, int32_t type, int32_t subtype) {
    if (!layer->effectEnabled) return;
    BRObjectBase* host = Layer_GetEffectHost(&layer->effect);
    if (!host) return;
    RValue argument;
    argument.kind = VALUE_INT32;
    argument.flags = 0;
    argument.v64 = 0;
    argument.v32 = layer->id;
    EventScope scope(type, subtype, layer->id);
    Struct_CallMethodByName(host, name, 1, &argument);
}

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype) {
    // A plain copy: script values hold no counted payload, and the layer's value may be replaced
    // while the script runs.
    const RValue callable = script;
    const uint32_t kind = callable.kind & KIND_MASK;
    if (kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return;
    ScopedRValue result;
    if (kind == VALUE_OBJECT) {
        EventScope scope(type, subtype, layerId);
        Method_Invoke(Layer_ScriptInstance(), &result, &callable, 0, nullptr);
        return;
    }
    int32_t id = RValue_AsInt32(&callable);
    if (id == -1) return;
    if (id < FUNCTION_ID_SCRIPT_BASE) id += FUNCTION_ID_SCRIPT_BASE;
    Layer_EnsureScriptInstance();
    CInstance* instance = Layer_ScriptInstance();
    if (!instance) return;
    instance->m_Instflags |= kRunningLayerScript;
    instance->m_layerId = layerId;
    {
        EventScope scope(type, subtype, layerId);
        Script_Perform(id, instance, instance, 0, result, nullptr);
    }
    // The script may have let the instance go (the room's layers freed under it).
    if (Layer_ScriptInstance() == instance) {
        instance->m_Instflags &= ~kRunningLayerScript;
        instance->m_layerId = -1;
    }
}

void Layer_DrawLayers(int32_t mask) {
    if (!CurrentRoom) return;
    ClipState clip;
    GR_GetScissor(&clip.saved[0], &clip.saved[1], &clip.saved[2], &clip.saved[3]);
    for (RoomLayer* layer = CurrentRoom->m_layersLast; layer && CurrentRoom; layer = layer->prev) {
        if (!layer->visible || !(layer->kind & mask)) continue;
        SetLayerDepth(layer);
        BeginLayer(layer, EVENT_DRAW, EVENT_DRAW_NORMAL, true, true);
        clip.applied = false;
        clip.last = nullptr;
        const bool roomLayer = layer->kind == LAYER_KIND_ROOM;
        for (LayerElement* e = layer->first; e; e = e->next) {
            if (!e->drawFlag) continue;
            if (e->clipRect) {
                if (!clip.applied || !SameRect(e->clipRect, clip.last)) ApplyClip(layer, e->clipRect);
                clip.applied = true;
                clip.last = e->clipRect;
            } else if (clip.applied && clip.last) {
                RestoreClip(clip);
                clip.last = nullptr;
            }
            if (e->type == LAYER_ELEMENT_INSTANCE) {
                CInstance* instance = static_cast<LayerInstanceElement*>(e)->instance;
                if (!instance) continue;
                if (roomLayer && (instance->m_Instflags & INSTFLAG_DEACTIVATED)) break;
                DrawInstance(instance);
            } else {
                DrawElement(layer, e);
            }
        }
        if (clip.applied) RestoreClip(clip);
        EndLayer(layer, EVENT_DRAW, EVENT_DRAW_NORMAL, true, true);
    }
    VertexBuilder_Flush();
}

void Layer_PerformDrawEvent(const float rect[4], int32_t type, int32_t subtype, int32_t mask) {
    g_ViewCullRect = {rect[0], rect[1], rect[2], rect[3]};
    EventWalk walk{type, subtype, mask, false, false};
    walk.Run();
}

bool Layer_PerformPreDraw(const float rect[4], int32_t type, int32_t subtype, bool clearFirst) {
    g_ViewCullRect = {rect[0], rect[1], rect[2], rect[3]};
    EventWalk walk{type, subtype, ~0, true, clearFirst};
    walk.Run();
    return walk.cleared;
}

void Layer_DrawBackground(const RoomLayer* layer, const LayerBackgroundElement* element) {
    const LayerBackground* b = element->background;
    if (!b || !b->visible) return;
    if (CSprite* sprite = Sprite_Get(b->sprite_index)) {
        if (sprite->nineSlice && sprite->nineSlice->enabled) {
            ReportRuntimeError("Background can't draw sprites that have nine-slice drawing enabled\n");
            return;
        }
        float xscale = b->xscale, yscale = b->yscale;
        if (b->stretch && CurrentRoom) {
            xscale = float(CurrentRoom->m_width) / float(sprite->width);
            yscale = float(CurrentRoom->m_height) / float(sprite->height);
        }
        const int32_t xOrigin = sprite->xOrigin, yOrigin = sprite->yOrigin;
        sprite->xOrigin = sprite->yOrigin = 0;
        const ViewCullRect& r = g_ViewCullRect;
        sprite->DrawTiled(std::trunc(b->image_index), layer->xoffset, layer->yoffset, xscale, yscale,
                          b->htiled, b->vtiled, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          static_cast<int32_t>(b->blendColour & 0xFFFFFFu), b->blendAlpha);
        sprite->xOrigin = xOrigin, sprite->yOrigin = yOrigin;
        return;
    }
    // No sprite: the whole target in the element's colour, through identity matrices.
    const float a = std::clamp(std::trunc(b->blendAlpha * 255.0f), 0.0f, 255.0f);
    const uint32_t colour = (static_cast<uint32_t>(a) << 24) | (b->blendColour & 0xFFFFFFu);
    Matrix44 saved[3], identity;
    Matrix_Identity(&identity);
    static constexpr int kMatrices[3] = {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION};
    for (int m = 0; m < 3; ++m) {
        GR_GetMatrix(kMatrices[m], &saved[m]);
        GR_SetMatrix(kMatrices[m], identity);
    }
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    // A user shader takes the textured format, on the white texture, so it has texels to read.
    GRTexture* white = GR_Shader_Current() ? WhiteTexture() : nullptr;
    if (white) {
        struct Vertex {
            float u, v;
            uint32_t colour;
            float x, y, z;
        };
        if (auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, white, 24, 4))) {
            v[0] = {0.0f, 0.0f, colour, -1.0f, 1.0f, 1.0f};
            v[1] = {1.0f, 0.0f, colour, 1.0f, 1.0f, 1.0f};
            v[2] = {0.0f, 1.0f, colour, -1.0f, -1.0f, 1.0f};
            v[3] = {1.0f, 1.0f, colour, 1.0f, -1.0f, 1.0f};
        }
    } else {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
        };
        if (auto* v = static_cast<Vertex*>(VertexBuilder_AllocVertices(PRIM_TRIANGLESTRIP, nullptr, 16, 4))) {
            v[0] = {-1.0f, 1.0f, 1.0f, colour};
            v[1] = {1.0f, 1.0f, 1.0f, colour};
            v[2] = {-1.0f, -1.0f, 1.0f, colour};
            v[3] = {1.0f, -1.0f, 1.0f, colour};
        }
    }
    VertexBuilder_Flush();
    for (int m = 0; m < 3; ++m) GR_SetMatrix(kMatrices[m], saved[m]);
    RenderStateManager::PopStates(false);
}
