#include "draw/sequence_element.h"

#include <algorithm>
#include <cmath>

#include "draw/layer_draw.h"
#include "draw/text_element.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/nine_slice.h"
#include "gfx/render_state.h"
#include "gfx/sprite.h"
#include "world/frame_timing.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/layers/layer_records.h"

SequenceDrawHooks g_SequenceDrawHooks;

namespace {

// Track kinds the drawing knows (the sequence code's numbering).
enum : int32_t {
    kGraphic = 1,
    kSequence = 7,
    kClipMask = 8,
    kClipMaskMask = 9,
    kClipMaskSubject = 10,
    kSpriteFrames = 13,
    kInstance = 14,
    kText = 17,
    kParticle = 18,
    kAudioEffect = 19,
};
constexpr uint8_t kImageTimeGiven = 4, kImageIndexGiven = 8;
constexpr int kFrameSizeBit = 20, kCharSpacingBit = 21, kLineSpacingBit = 22, kParagraphSpacingBit = 23;
constexpr uint32_t kCompareEqual = 3, kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1, kStencilIncrementWrap = 7, kStencilDecrementWrap = 8;

// The sequence instance of the element being drawn (instance tracks look their instances up in it).
CSequenceInstance* g_DrawingInstance = nullptr;
int32_t g_ClipMaskLevel = 0;

// Parameter kinds and the audio-effect kind never draw and have no evaluation node.
bool NeverDrawn(int32_t type) {
    return (type >= 3 && type <= 6) || type == kAudioEffect;
}

struct PathScope {
    explicit PathScope(const void* object) { g_SequenceDrawHooks.pathPush(object); }
    ~PathScope() { g_SequenceDrawHooks.pathPop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;
};

// Saves the world matrix and replaces it by first x world; puts it back when it goes.
class WorldScope {
public:
    WorldScope() { GR_GetMatrix(MATRIX_WORLD, &saved_); }
    explicit WorldScope(const Matrix44& first) : WorldScope() { Prefix(first); }
    ~WorldScope() { GR_SetMatrix(MATRIX_WORLD, saved_); }
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

    void Prefix(const Matrix44& first) {
        Matrix44 world, product;
        GR_GetMatrix(MATRIX_WORLD, &world);
        Matrix_MultiplyNoAlias(&product, first, world);
        GR_SetMatrix(MATRIX_WORLD, product);
    }

private:
    Matrix44 saved_;
};

Matrix44 Translation(float x, float y) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[12] = x, m.m[13] = y;
    return m;
}

struct TrackColour {
    int32_t rgb; // red in the low byte
    float alpha;
};

// The element's colour times the sum of the node's two colour sets, per channel.
TrackColour ColourOf(const LayerSequenceElement* element, const SequenceDrawNode& node, bool capAlphaOnly) {
    int32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const float channel = float((element->image_blend >> (8 * c)) & 0xFFu);
        float v = channel * (node.colormultiply[c] + node.coloradd[c]);
        v = capAlphaOnly ? std::min(v, 255.0f) : std::clamp(v, 0.0f, 255.0f);
        rgb |= static_cast<int32_t>(std::max(v, 0.0f)) << (8 * c);
    }
    const float alpha = element->image_alpha * (node.colormultiply[3] + node.coloradd[3]);
    return {rgb, std::max(0.0f, std::min(1.0f, alpha))};
}

// Frame wrapped into 0 .. frames - 1, negative values counting back from the end.
float WrapFrame(float p, int32_t frames) {
    int64_t f = static_cast<int64_t>(std::trunc(p)) % frames;
    if (f < 0) f += frames;
    return float(f);
}

// The sprite frame a graphic key shows at the head.
float GraphicFrame(const CSprite& sprite, const SequenceDrawKey& key, const SequenceDrawNode& node,
                   float head, float lastHead, const SequenceDrawInfo& parent) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    const int32_t frames = sprite.frameCount;
    if (frames < 2) return 0.0f;
    const float local = std::min(std::max(head, key.frame), key.frame + key.length) - key.frame;
    SequenceDrawInfo own{};
    const bool hasOwn = sprite.sequence && h.sequenceInfo;
    if (hasOwn) h.sequenceInfo(sprite.sequence, &own);
    float rate;
    if (hasOwn) {
        rate = own.playbackSpeed;
        if (own.playbackSpeedType == 1) rate *= static_cast<float>(Timing_GetFPS());
        if (parent.playbackSpeed != 0) rate /= parent.playbackSpeed;
    } else if (sprite.playbackSpeedType == SPRITE_SPEED_PER_FRAME) {
        rate = sprite.playbackSpeed;
    } else {
        rate = parent.playbackSpeed != 0 ? sprite.playbackSpeed / parent.playbackSpeed : sprite.playbackSpeed;
    }
    float p = rate * local;
    if ((node.valueFlags & kImageTimeGiven) && node.framePosition >= 0) p = node.framePosition * rate;
    if (node.valueFlags & kImageIndexGiven)
        return float(std::clamp(static_cast<int32_t>(node.imageindex), 0, frames - 1));
    if (!hasOwn) return WrapFrame(p, frames);
    float direction = head < lastHead ? -1.0f : 1.0f;
    if (h.wrapHead) h.wrapHead(sprite.sequence, &p, &direction);
    SequenceDrawTrack first{};
    if (!own.firstTrack || !h.trackInfo) return 0.0f;
    h.trackInfo(own.firstTrack, &first);
    if (first.type != kSpriteFrames) return 0.0f;
    SequenceDrawKey frameKey{};
    if (!h.keyAt(own.firstTrack, p, own.length, &frameKey) || !frameKey.channel) return -1.0f;
    return float(h.keyIndex(frameKey.channel));
}

struct DrawContext {
    const RoomLayer* layer;
    LayerSequenceElement* element;
    float head, lastHead, direction;
    const CSequence* sequence;
    SequenceDrawInfo info;
};

void DrawGraphic(const DrawContext& c, const CSequenceBaseTrack* track, const SequenceDrawNode& node) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    SequenceDrawKey key{};
    if (!h.keyAt(track, c.head, c.info.length, &key) || !key.channel) return;
    const CSprite* sprite = Sprite_Get(h.keyIndex(key.channel));
    if (!sprite) return;
    const float frame = GraphicFrame(*sprite, key, node, c.head, c.lastHead, c.info);
    const TrackColour colour = ColourOf(c.element, node, false);
    float s = 1.0f, t = 1.0f;
    bool rescaled = false;
    Matrix44 saved;
    if (sprite->nineSlice && sprite->nineSlice->enabled) {
        const float* m = node.matrix->m;
        const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        const float sy = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
        auto outside = [](float v) { return v < 0.999f || v > 1.001f; };
        if ((outside(sx) || outside(sy)) && sx != 0 && sy != 0) {
            // The scale moves from the matrix to the sprite so its slices stretch instead.
            GR_GetMatrix(MATRIX_WORLD, &saved);
            Matrix44 world = saved;
            for (int i = 0; i < 4; ++i) world.m[i] /= sx, world.m[4 + i] /= sy;
            GR_SetMatrix(MATRIX_WORLD, world);
            s = sx, t = sy;
            rescaled = true;
        }
    }
    sprite->Draw(frame, float(sprite->xOrigin) * s + c.layer->xoffset,
                 float(sprite->yOrigin) * t + c.layer->yoffset, s, t, 0.0f, colour.rgb, colour.alpha);
    if (rescaled) GR_SetMatrix(MATRIX_WORLD, saved);
}

void DrawInstances(const DrawContext& c, const CSequenceBaseTrack* track) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    SequenceDrawKey key{};
    if (!h.keyAt(track, c.head, c.info.length, &key) || !h.trackInstance || !g_DrawingInstance) return;
    PathScope keyScope(key.keyframe);
    WorldScope world;
    Matrix44 identity;
    Matrix_Identity(&identity);
    GR_SetMatrix(MATRIX_WORLD, identity);
    for (int32_t i = 0;; ++i) {
        const CTrackKeyBase* channel = h.keyChannel(key.keyframe, i);
        if (!channel) break;
        PathScope channelScope(channel);
        CInstance* instance = Instance_FindById(h.trackInstance(g_DrawingInstance));
        if (instance && (instance->m_Instflags & INSTFLAG_DRAWN_BY_SEQUENCE) &&
            Layer_InstanceDrawable(instance))
            Layer_DrawInstanceBody(instance);
    }
}

void DrawParticles(const DrawContext& c, const SequenceDrawNode& node) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    if (!h.trackParticleSystem || !g_DrawingInstance) return;
    const int32_t system = h.trackParticleSystem(g_DrawingInstance);
    if (system < 0 || !g_LayerDrawHooks.particleSystemDrawTrack) return;
    const TrackColour colour = ColourOf(c.element, node, true);
    g_LayerDrawHooks.particleSystemDrawTrack(system, static_cast<uint32_t>(colour.rgb), colour.alpha);
}

void DrawText(const DrawContext& c, const CSequenceBaseTrack* track, const SequenceDrawNode& node) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    SequenceDrawKey key{};
    SequenceDrawText text{};
    if (!h.keyAt(track, c.head, c.info.length, &key) || !key.channel || !h.textKey(key.channel, &text))
        return;
    auto given = [&](int bit) { return (node.setMask >> bit) & 1u; };
    const bool frame = given(kFrameSizeBit);
    const TrackColour colour = ColourOf(c.element, node, false);
    Text_DrawFramed(text.text, text.fontIndex, static_cast<uint32_t>(colour.rgb), colour.alpha,
                    frame ? node.frameSizeX : -1.0f, frame ? node.frameSizeY : -1.0f, text.alignment,
                    text.wrap, text.wrapMode, given(kCharSpacingBit) ? node.characterSpacing : 0.0f,
                    given(kLineSpacingBit) ? node.lineSpacing : 0.0f,
                    given(kParagraphSpacingBit) ? node.paragraphSpacing : 0.0f);
}

void DrawNested(const DrawContext& c, const CSequenceBaseTrack* track, const SequenceDrawNode& node) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    SequenceDrawKey key{};
    if (!h.keyAt(track, c.head, c.info.length, &key) || !key.channel) return;
    const CSequence* nested = h.getSequence(h.keyIndex(key.channel));
    if (!nested) return;
    PathScope keyScope(key.keyframe), channelScope(key.channel), sequenceScope(nested);
    if (c.head < key.frame) return;
    SequenceDrawInfo info{};
    h.sequenceInfo(nested, &info);
    float ratio = 1.0f;
    if (info.playbackSpeedType != 1 && c.info.playbackSpeed != 0)
        ratio = info.playbackSpeed / c.info.playbackSpeed;
    if (node.valueFlags & kImageTimeGiven) ratio *= node.imagespeed;
    auto local = [&](float at) {
        return (std::min(std::max(at, key.frame), key.frame + key.length - 1.0f) - key.frame) * ratio;
    };
    float head = local(c.head), lastHead = local(c.lastHead);
    float direction = c.head < c.lastHead ? -1.0f : 1.0f;
    if (h.wrapHead) h.wrapHead(nested, &head, &direction);
    Sequence_DrawTracks(c.layer, c.element, node.firstChild, head, lastHead, direction, nested, true);
}

// A track's node as found by walking the list with the nodes next to it (null: none).
struct FoundTrack {
    const CSequenceBaseTrack* track = nullptr;
    const TrackEvalNode* node = nullptr;
    SequenceDrawTrack info{};
};

FoundTrack FindSubTrack(const SequenceDrawTrack& parent, const TrackEvalNode* nodes, int32_t type) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    const TrackEvalNode* node = nodes;
    for (const CSequenceBaseTrack* t = parent.firstSubTrack; t;) {
        SequenceDrawTrack info{};
        h.trackInfo(t, &info);
        const bool hasNode = !NeverDrawn(info.type) && !info.disabled;
        if (info.type == type) return {t, hasNode ? node : nullptr, info};
        if (hasNode && node) {
            SequenceDrawNode n{};
            h.nodeInfo(node, &n);
            node = n.nextNode;
        }
        t = info.nextTrack;
    }
    return {};
}

// The tracks of a mask or subject track, under its node's transform.
void DrawClipPart(const DrawContext& c, const FoundTrack& part) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    PathScope scope(part.track);
    if (!part.node) return;
    SequenceDrawNode node{};
    h.nodeInfo(part.node, &node);
    WorldScope world(*node.matrix);
    if (part.info.firstSubTrack)
        Sequence_DrawTrackList(c.layer, c.element, node.firstChild, c.head, c.lastHead, c.direction,
                               part.info.firstSubTrack, c.sequence);
}

void Set(int n, uint32_t value) {
    RenderStateManager::SetRenderState(n, value);
}

void MaskStates() {
    Set(RS_ALPHATESTENABLE, 1);
    Set(RS_ALPHAREF, 0);
    Set(RS_ALPHAFUNC, kCompareGreater);
    Set(RS_COLORWRITEENABLE, 0);
    Set(RS_ZWRITEENABLE, 0);
}

// Clip mask: the mask counts the stencil up from the level inside every enclosing mask, the
// subject draws where it reached level + 1 (a clip mask inside it starts from there), and the mask
// counts it back down. The outermost pushes the render states and pops them at its end; an inner
// one puts back the nine states it found.
void DrawClipMask(const DrawContext& c, const SequenceDrawTrack& track, const SequenceDrawNode& node) {
    const FoundTrack mask = FindSubTrack(track, node.firstChild, kClipMaskMask);
    const FoundTrack subject = FindSubTrack(track, node.firstChild, kClipMaskSubject);
    // Without both parts there is nothing to clip and nothing is touched.
    if (!mask.track || !subject.track) return;
    const int32_t level = g_ClipMaskLevel;
    if (level == 0) RenderStateManager::PushStates();
    StencilClipRecord entry;
    entry.Save();
    auto maskPass = [&](uint32_t reference, uint32_t pass) {
        MaskStates();
        Set(RS_STENCILENABLE, 1);
        Set(RS_STENCILFUNC, kCompareEqual);
        Set(RS_STENCILREF, reference);
        Set(RS_STENCILPASS, pass);
        g_ClipMaskLevel = level + 1;
        DrawClipPart(c, mask);
        g_ClipMaskLevel = level;
    };

    maskPass(static_cast<uint32_t>(level), kStencilIncrementWrap);
    // The subject with the colour, depth and alpha-test states it found.
    StencilClipRecord writes = entry;
    for (int i = 0; i < 4; ++i) writes.values[i] = StencilClipRecord::kNotSaved;
    writes.Restore();
    Set(RS_STENCILREF, static_cast<uint32_t>(level + 1));
    Set(RS_STENCILPASS, kStencilKeep);
    g_ClipMaskLevel = level + 1;
    DrawClipPart(c, subject);
    g_ClipMaskLevel = level;
    maskPass(static_cast<uint32_t>(level + 1), kStencilDecrementWrap);

    if (level == 0)
        RenderStateManager::PopStates(false);
    else
        entry.Restore();
}

void DrawTrack(const DrawContext& c, const CSequenceBaseTrack* track, const SequenceDrawTrack& info,
               const SequenceDrawNode& node) {
    switch (info.type) {
    case kGraphic:
        DrawGraphic(c, track, node);
        break;
    case kSequence:
        DrawNested(c, track, node);
        break;
    case kClipMask:
        DrawClipMask(c, info, node);
        break;
    case kInstance:
        DrawInstances(c, track);
        break;
    case kText:
        DrawText(c, track, node);
        break;
    case kParticle:
        DrawParticles(c, node);
        break;
    default:
        break;
    }
}

// Context of the list being drawn.
} // namespace

int32_t Sequence_ClipMaskLevel() {
    return g_ClipMaskLevel;
}

void Sequence_DrawTrackList(const RoomLayer* layer, LayerSequenceElement* element, const TrackEvalNode* nodes,
                            float head, float lastHead, float direction, const CSequenceBaseTrack* tracks,
                            const CSequence* sequence) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    DrawContext c{layer, element, head, lastHead, direction, sequence, {}};
    h.sequenceInfo(sequence, &c.info);
    const TrackEvalNode* node = nodes;
    for (const CSequenceBaseTrack* track = tracks; track;) {
        SequenceDrawTrack info{};
        h.trackInfo(track, &info);
        const bool hasNode = !NeverDrawn(info.type) && !info.disabled;
        SequenceDrawNode values{};
        if (hasNode && node) h.nodeInfo(node, &values);
        if (hasNode && !info.invisible) {
            PathScope scope(track);
            if (node && info.type != kClipMaskMask && info.type != kClipMaskSubject) {
                WorldScope world(*values.matrix);
                DrawTrack(c, track, info, values);
                if (info.firstSubTrack)
                    Sequence_DrawTrackList(layer, element, values.firstChild, head, lastHead, direction,
                                           info.firstSubTrack, sequence);
            }
        }
        if (hasNode && node) node = values.nextNode;
        track = info.nextTrack;
    }
}

void Sequence_DrawTracks(const RoomLayer* layer, LayerSequenceElement* element, const TrackEvalNode* nodes,
                         float head, float lastHead, float direction, const CSequence* sequence,
                         bool nested) {
    SequenceDrawInfo info{};
    g_SequenceDrawHooks.sequenceInfo(sequence, &info);
    WorldScope world;
    if (!nested && (info.xorigin != 0 || info.yorigin != 0))
        world.Prefix(Translation(-info.xorigin, -info.yorigin));
    Sequence_DrawTrackList(layer, element, nodes, head, lastHead, direction, info.firstTrack, sequence);
}

void Layer_DrawSequenceElement(const RoomLayer* layer, LayerSequenceElement* element) {
    const SequenceDrawHooks& h = g_SequenceDrawHooks;
    if (!h.updateInstance || !h.sequenceInfo || !h.trackInfo || !h.nodeInfo || !h.keyAt || !h.keyIndex ||
        !h.pathPush || !h.pathPop || !h.getSequence || !h.keyChannel || !h.textKey)
        return;
    SequenceDrawInstance instance{};
    if (!h.updateInstance(element, &instance) || !instance.sequence) return;
    WorldScope world;
    if (element->image_angle != 0 || element->image_xscale != 1 || element->image_yscale != 1 ||
        element->x != 0 || element->y != 0) {
        Matrix44 scale, rotation, m;
        Matrix_Identity(&scale);
        scale.m[0] = element->image_xscale, scale.m[5] = element->image_yscale;
        Matrix_BuildRotationZ(&rotation, element->image_angle);
        Matrix_MultiplyNoAlias(&m, scale, rotation);
        m.m[12] = element->x, m.m[13] = element->y;
        world.Prefix(m);
    }
    // Track content is placed by matrices, so the positions the sprite drawing gets are not room
    // positions: no sprite is culled against the view while a sequence draws.
    const bool cullOff = g_SpriteCullOff;
    g_SpriteCullOff = true;
    CSequenceInstance* const previous = g_DrawingInstance;
    g_DrawingInstance = instance.instance;
    {
        PathScope scope(instance.sequence);
        Sequence_DrawTracks(layer, element, instance.firstNode, instance.head, instance.lastHead,
                            instance.direction, instance.sequence, false);
    }
    g_DrawingInstance = previous;
    g_SpriteCullOff = cullOff;
}
