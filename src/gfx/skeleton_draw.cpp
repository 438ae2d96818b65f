// Skeleton drawing and hit testing: a posed skeleton turned into triangle lists of the vertex batch,
// the draw entries that pose an instance's skeleton or a temporary first, the lines of skeleton
// bounds, and the search for the slots under a point.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/render_state.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/skeleton_instance.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vertex_builder.h"
#include "io/ds_list.h"
#include "platform/skeleton/animation.h"
#include "platform/skeleton/animation_state.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/attachment.h"
#include "platform/skeleton/clipper.h"
#include "platform/skeleton/skeleton.h"
#include "platform/skeleton/skeleton_bounds.h"
#include "platform/skeleton/skeleton_data.h"
#include "platform/skeleton/skin.h"
#include "runtime/value.h"

SkeletonDrawHooks g_SkeletonDrawHooks;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kFormatTextured = 24;
constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// One vertex of format 24.
struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
static_assert(sizeof(TexturedVertex) == 24);

// World vertices of the attachment being drawn (2 floats each), shared by all skeleton drawing:
// grown to the next power of two of the vertices needed (at least 4), 128-byte aligned.
class Scratch {
public:
    float* Reserve(size_t vertices) {
        if (vertices > capacity_) {
            size_t n = 4;
            while (n < vertices) n *= 2;
            Free();
            data_ = static_cast<float*>(::operator new(n * 2 * sizeof(float), std::align_val_t(128)));
            capacity_ = n;
        }
        return data_;
    }
    ~Scratch() { Free(); }

private:
    void Free() {
        if (data_) ::operator delete(data_, std::align_val_t(128));
        data_ = nullptr;
        capacity_ = 0;
    }
    float* data_ = nullptr;
    size_t capacity_ = 0;
};
Scratch g_scratch;

// The tint-black uniform of the user shader last seen (by address and program, so a shader made
// where a freed one lived is looked up again): its handle (-1: the shader has none) and the four
// floats last uploaded.
struct TintBlackState {
    const CShader* shader = nullptr;
    int32_t program = -1;
    int handle = -1;
    float last[4] = {};
};
TintBlackState g_tintBlack;

// Blend states read before a skeleton and put back after it.
constexpr int kBlendStates[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};

void SetBlend(uint32_t source, uint32_t destination) {
    RenderStateManager::SetRenderState(RS_SRCBLEND, source);
    RenderStateManager::SetRenderState(RS_DESTBLEND, destination);
    RenderStateManager::SetRenderState(RS_SRCBLENDALPHA, source);
    RenderStateManager::SetRenderState(RS_DESTBLENDALPHA, destination);
}

// Source and destination factors of a slot's blend mode.
void BlendFactors(skel::BlendMode mode, bool premultiplied, uint32_t* source, uint32_t* destination) {
    switch (mode) {
    case skel::BlendMode::Normal:
        *source = premultiplied ? BLEND_ONE : BLEND_SRCALPHA, *destination = BLEND_INVSRCALPHA;
        return;
    case skel::BlendMode::Additive:
        *source = premultiplied ? BLEND_ONE : BLEND_SRCALPHA, *destination = BLEND_ONE;
        return;
    case skel::BlendMode::Multiply:
        *source = BLEND_DESTCOLOR, *destination = BLEND_INVSRCALPHA;
        return;
    case skel::BlendMode::Screen:
        *source = BLEND_ONE, *destination = BLEND_INVSRCCOLOR;
        return;
    }
    *source = BLEND_SRCALPHA, *destination = BLEND_INVSRCALPHA;
}

uint32_t ColourByte(float channel) {
    return static_cast<uint32_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f);
}

GRTexture* PageTexture(const skel::AtlasPage* page) {
    const auto* object = page ? static_cast<const SkeletonPageObject*>(page->rendererObject) : nullptr;
    if (!object) return nullptr;
    const TexturePage* tp = TexturePage_Get(object->entry ? object->entry->page : object->textureId);
    return tp ? tp->texture : nullptr;
}

// Triangles (indices into 2-float vertices and uvs) into the batch, in pieces the batch takes.
void EmitTriangles(GRTexture* texture, const float* vertices, const float* uvs, const uint32_t* indices,
                   size_t count, float x, float y, float c, float s, uint32_t colour) {
    const float z = GetCurrentDrawDepth();
    constexpr size_t kPiece = VertexBuilder_MaxBatchVertices() / 3 * 3;
    for (size_t at = 0; at < count; at += kPiece) {
        const size_t n = std::min(kPiece, count - at);
        auto* v = static_cast<TexturedVertex*>(
            VertexBuilder_AllocVertices(PRIM_TRIANGLELIST, texture, kFormatTextured, static_cast<int>(n)));
        if (!v) return;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t k = indices[at + i];
            const float X = vertices[2 * k], Y = vertices[2 * k + 1];
            v[i] = {uvs[2 * k], uvs[2 * k + 1], colour, x + X * c - Y * s, y + X * s + Y * c, z};
        }
    }
}

// The sign of (y2 - y1)(px - x1) - (x2 - x1)(py - y1) for every edge of the closed polygon:
// -1 when all are below 0, 1 when all are above, 0 otherwise.
int EdgeSide(const float* points, size_t count, float px, float py) {
    int side = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t j = (i + 1) % count;
        const float x1 = points[2 * i], y1 = points[2 * i + 1], x2 = points[2 * j], y2 = points[2 * j + 1];
        const float value = (y2 - y1) * (px - x1) - (x2 - x1) * (py - y1);
        const int here = value < 0 ? -1 : value > 0 ? 1 : 0;
        if (here == 0 || (side != 0 && here != side)) return 0;
        side = here;
    }
    return side;
}

bool AttachmentHolds(const skel::Slot& slot, const skel::Attachment& attachment, float px, float py) {
    switch (attachment.type) {
    case skel::AttachmentType::Region: {
        float corners[8];
        static_cast<const skel::RegionAttachment&>(attachment).ComputeWorldVertices(*slot.bone, corners);
        return EdgeSide(corners, 4, px, py) < 0;
    }
    case skel::AttachmentType::BoundingBox: {
        const auto& box = static_cast<const skel::BoundingBoxAttachment&>(attachment);
        float* world = g_scratch.Reserve(static_cast<size_t>(box.VertexCount()));
        box.ComputeWorldVertices(slot, world);
        return box.VertexCount() >= 3 && EdgeSide(world, static_cast<size_t>(box.VertexCount()), px, py) > 0;
    }
    case skel::AttachmentType::Mesh: {
        const auto& mesh = static_cast<const skel::MeshAttachment&>(attachment);
        float* world = g_scratch.Reserve(static_cast<size_t>(mesh.VertexCount()));
        mesh.ComputeWorldVertices(slot, world);
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            float triangle[6];
            for (int k = 0; k < 3; ++k) {
                triangle[2 * k] = world[2 * mesh.triangles[t + k]];
                triangle[2 * k + 1] = world[2 * mesh.triangles[t + k] + 1];
            }
            if (EdgeSide(triangle, 3, px, py) < 0) return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// A temporary skeleton instance of the sprite's data, destroyed with the scope.
struct Temporary {
    explicit Temporary(skel::SkeletonData* data) : instance(data ? CSkeletonInstance_Init(data) : nullptr) {}
    ~Temporary() { delete instance; }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    CSkeletonInstance* instance;
};

// The instance's own skeleton state (through the hook), or none.
CSkeletonInstance* OwnSkeleton(BRObjectBase* instance) {
    return instance && g_SkeletonDrawHooks.skeletonOf ? g_SkeletonDrawHooks.skeletonOf(instance) : nullptr;
}

// The skeleton to pose: the instance's own when it has one, else a temporary of the sprite's data
// that lives as long as this.
struct OwnOrTemporary {
    OwnOrTemporary(BRObjectBase* instance, skel::SkeletonData* data)
        : own(OwnSkeleton(instance)), temporary(own ? nullptr : data) {}
    CSkeletonInstance* Get() const { return own ? own : temporary.instance; }
    CSkeletonInstance* own;
    Temporary temporary;
};

// Track 0's animation set to the named one (null: the first) when it differs -> whether it changed.
bool SetAnimationIfDifferent(CSkeletonInstance& s, const char* name) {
    skel::AnimationState* state = s.GetAnimationState();
    skel::Skeleton* skeleton = s.GetSkeleton();
    if (!state || !skeleton) return false;
    skel::TrackEntry* current = state->GetCurrent(0);
    const skel::Animation* before = current ? current->animation : nullptr;
    const skel::Animation* wanted = nullptr;
    if (name)
        wanted = skeleton->data->FindAnimation(name);
    else if (!skeleton->data->animations.empty())
        wanted = skeleton->data->animations[0].get();
    if (!wanted || wanted == before) return false;
    s.SetAnimation(name ? name : wanted->name.c_str(), true, nullptr);
    current = state->GetCurrent(0);
    return (current ? current->animation : nullptr) != before;
}

} // namespace

// --- the skeleton into the batch ------------------------------------------------------------------

void CSkeletonSprite::DrawSkeleton(skel::Skeleton* skeleton, float x, float y, int32_t colour, float alpha,
                                   float angle) {
    if (!skeleton) return;
    skel::SetYDown(true);
    const bool modes = g_SpriteDrawFlags.skeletonBlendModes;
    const bool overrideOn = g_SpriteDrawFlags.skeletonBlendOverride;
    uint32_t saved[4] = {};
    if (modes || overrideOn)
        for (int i = 0; i < 4; ++i) saved[i] = RenderStateManager::GetRenderState(kBlendStates[i]);
    const bool normal = modes || (overrideOn && saved[0] == BLEND_SRCALPHA && saved[1] == BLEND_INVSRCALPHA &&
                                  saved[2] == BLEND_SRCALPHA && saved[3] == BLEND_INVSRCALPHA);

    const float tintR = static_cast<float>(colour & 0xFF) / 255.0f;
    const float tintG = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float tintB = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    bool forceTint = false;
    const CShader* shader = GR_Shader_Current();
    const int32_t program = shader ? shader->program : -1;
    if (shader != g_tintBlack.shader || program != g_tintBlack.program) {
        g_tintBlack.shader = shader;
        g_tintBlack.program = program;
        g_tintBlack.handle = shader ? Shader_GetUniformIndex(shader, "tx_SpineTintBlackColour") : -1;
        forceTint = true;
    }

    const double theta = -angle * kPi / 180.0;
    const float c = static_cast<float>(std::cos(theta)), s = static_cast<float>(std::sin(theta));
    bool lastPremultiplied = false;
    for (skel::Slot* slot : skeleton->drawOrder) {
        skel::Attachment* attachment = slot->attachment;
        if (!attachment) {
            if (clipper && clipper->IsClipping()) clipper->ClipEnd(*slot);
            continue;
        }
        skel::Color attachmentColour;
        const skel::AtlasPage* page = nullptr;
        if (attachment->type == skel::AttachmentType::Region) {
            const auto* region = static_cast<const skel::RegionAttachment*>(attachment);
            attachmentColour = region->color;
            page = region->region ? region->region->page : nullptr;
        } else if (attachment->type == skel::AttachmentType::Mesh) {
            const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
            attachmentColour = mesh->color;
            page = mesh->region ? mesh->region->page : nullptr;
        }
        const bool premultiplied = page && page->premultipliedAlpha;

        const skel::Color& k = skeleton->color;
        const skel::Color& sc = slot->color;
        const float a = k.a * sc.a * attachmentColour.a * alpha;
        float r = k.r * sc.r * attachmentColour.r * tintR;
        float g = k.g * sc.g * attachmentColour.g * tintG;
        float b = k.b * sc.b * attachmentColour.b * tintB;
        if (modes) {
            uint32_t source, destination;
            BlendFactors(slot->data->blendMode, premultiplied, &source, &destination);
            SetBlend(source, destination);
            if (premultiplied) r *= a, g *= a, b *= a;
        } else if (normal && overrideOn) {
            if (premultiplied != lastPremultiplied) {
                SetBlend(premultiplied ? BLEND_ONE : BLEND_SRCALPHA, BLEND_INVSRCALPHA);
                lastPremultiplied = premultiplied;
            }
            if (premultiplied) r *= a, g *= a, b *= a;
        }
        const uint32_t packed =
            ColourByte(r) | ColourByte(g) << 8 | ColourByte(b) << 16 | ColourByte(a) << 24;

        if (g_tintBlack.handle >= 0) {
            const skel::Color dark = slot->hasDarkColor ? slot->darkColor : skel::Color{0, 0, 0, 1};
            const float value[4] = {dark.r * tintR, dark.g * tintG, dark.b * tintB, alpha};
            if (forceTint || std::memcmp(value, g_tintBlack.last, sizeof value) != 0) {
                VertexBuilder_Flush();
                const double values[4] = {value[0], value[1], value[2], value[3]};
                Shader_SetUniformF(g_tintBlack.handle, 4, values);
                std::memcpy(g_tintBlack.last, value, sizeof value);
                forceTint = false;
            }
        }

        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint32_t* indices = nullptr;
        size_t vertexCount = 0, indexCount = 0;
        GRTexture* texture = nullptr;
        switch (attachment->type) {
        case skel::AttachmentType::Region: {
            const auto* region = static_cast<const skel::RegionAttachment*>(attachment);
            float* world = g_scratch.Reserve(4);
            region->ComputeWorldVertices(*slot->bone, world);
            vertices = world, uvs = region->uvs, indices = kQuadIndices;
            vertexCount = 4, indexCount = 6;
            texture = PageTexture(page);
            break;
        }
        case skel::AttachmentType::Mesh: {
            const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
            vertexCount = static_cast<size_t>(mesh->VertexCount());
            float* world = g_scratch.Reserve(vertexCount);
            mesh->ComputeWorldVertices(*slot, world);
            vertices = world, uvs = mesh->uvs.data(), indices = mesh->triangles.data();
            indexCount = mesh->uvs.size() / 2 >= vertexCount ? mesh->triangles.size() : 0;
            texture = PageTexture(page);
            break;
        }
        case skel::AttachmentType::Clipping:
            if (!clipper) clipper = std::make_unique<skel::Clipper>();
            clipper->ClipStart(*slot, static_cast<const skel::ClippingAttachment*>(attachment));
            continue;
        default:
            break;
        }

        if (clipper && clipper->IsClipping() && indexCount > 0) {
            clipper->ClipTriangles(vertices, vertexCount, indices, indexCount, uvs);
            vertices = clipper->ClippedVertices().data();
            uvs = clipper->ClippedUVs().data();
            indices = clipper->ClippedTriangles().data();
            indexCount = clipper->ClippedTriangles().size();
        }
        if (indexCount > 0 && texture)
            EmitTriangles(texture, vertices, uvs, indices, indexCount, x, y, c, s, packed);
        if (clipper && clipper->IsClipping()) clipper->ClipEnd(*slot);
    }
    if (clipper) clipper->ClipEnd();
    if (normal && (modes || lastPremultiplied))
        for (int i = 0; i < 4; ++i) RenderStateManager::SetRenderState(kBlendStates[i], saved[i]);
}

// --- the draw entries -----------------------------------------------------------------------------

void CSkeletonSprite::DrawForSprite(float frame, float x, float y, float xscale, float yscale, float angle,
                                    int32_t colour, float alpha, const CSprite* sprite) {
    skel::SetYDown(true);
    BRObjectBase* instance = g_SkeletonCurrentInstance;
    CSkeletonInstance* own = OwnSkeleton(instance);
    if (!own) {
        DrawAnimation(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr, sprite);
        return;
    }
    own->Update(frame, xscale, yscale, angle, instance, sprite);
    DrawSkeleton(own->GetSkeleton(), x, y, colour, alpha, angle);
    if (own->m_drawCollision && own->GetRotatedBounds()) SkeletonBounds_Draw(*own->GetRotatedBounds(), x, y);
}

void CSkeletonSprite::DrawAnimation(const char* animation, const char* skin, float frame, float x, float y,
                                    float xscale, float yscale, float angle, int32_t colour, float alpha,
                                    BRObjectBase* instance, const CSprite* sprite) {
    skel::SetYDown(true);
    const OwnOrTemporary chosen(instance, data.get());
    if (!chosen.Get() || !chosen.Get()->GetSkeleton()) return;
    CSkeletonInstance& s = *chosen.Get();
    const bool changed = SetAnimationIfDifferent(s, animation);
    s.SetSkinByName(skin);
    if (changed) s.m_restart = true;
    s.Update(frame, xscale, yscale, angle, nullptr, sprite);
    DrawSkeleton(s.GetSkeleton(), x, y, colour, alpha, angle);
}

void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y,
                                 float xscale, float yscale, float angle, int32_t colour, float alpha,
                                 BRObjectBase* instance) {
    skel::SetYDown(true);
    const OwnOrTemporary chosen(instance, data.get());
    if (!chosen.Get() || !chosen.Get()->GetSkeleton()) return;
    CSkeletonInstance& s = *chosen.Get();
    SetAnimationIfDifferent(s, animation);
    s.SetSkinByName(skin);
    const double fps = Skeleton_GameFps();
    const float frame = data->animations.empty() ? 0.0f : static_cast<float>(std::floor(time * fps + 0.5));
    // No sprite: seconds per frame are 1 / the game's frames per second.
    s.Update(frame, xscale, yscale, angle, nullptr, nullptr);
    DrawSkeleton(s.GetSkeleton(), x, y, colour, alpha, angle);
}

void CSkeletonSprite::DrawInstanceCopy(CSkeletonInstance* source, const char* animation, const char* skin,
                                       float frame, float x, float y, float xscale, float yscale, float angle,
                                       int32_t colour, float alpha) {
    skel::SetYDown(true);
    if (!source) return;
    // The copy reads the source's own data (CopyFrom needs both on the same).
    Temporary temporary(source->GetSkeleton() ? source->GetSkeleton()->data : data.get());
    if (!temporary.instance || !temporary.instance->GetSkeleton()) return;
    CSkeletonInstance& copy = *temporary.instance;
    copy.CopyFrom(*source);
    SetAnimationIfDifferent(copy, animation);
    // By name: a skin object the copy shares with the source is let go of.
    copy.SetSkinByName(skin);
    copy.Update(frame, xscale, yscale, angle, nullptr, nullptr);
    if (const skel::Skeleton* from = source->GetSkeleton()) {
        for (const skel::Slot& slot : from->slots) {
            const char* name = slot.attachment ? slot.attachment->name.c_str() : nullptr;
            copy.SetAttachment(slot.data->name.c_str(), name, true);
        }
    }
    DrawSkeleton(copy.GetSkeleton(), x, y, colour, alpha, angle);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale,
                                    float yscale, float angle, const CSprite* sprite) {
    skel::SetYDown(true);
    Temporary temporary(data.get());
    if (!temporary.instance || !temporary.instance->GetSkeleton()) return;
    CSkeletonInstance& s = *temporary.instance;
    SetAnimationIfDifferent(s, animation);
    s.Update(frame, xscale, yscale, angle, nullptr, sprite);
    SkeletonBounds_Draw(*s.GetRotatedBounds(), x, y);
}

// --- hit testing ----------------------------------------------------------------------------------

void CSkeletonSprite::FindSlotsAtPoint(BRObjectBase* instance, const char* animation, const char* skin,
                                       float frame, float xscale, float yscale, float angle, float px,
                                       float py, int32_t list) {
    skel::SetYDown(true);
    if (!DsList_Exists(list)) return;
    DsList_Clear(list);
    const OwnOrTemporary chosen(instance, data.get());
    if (!chosen.Get()) return;
    CSkeletonInstance& s = *chosen.Get();
    skel::Skeleton* skeleton = s.GetSkeleton();
    if (!skeleton) return;
    if (!chosen.own || animation) SetAnimationIfDifferent(s, animation);
    if (!chosen.own || skin) s.SetSkinByName(skin);
    s.Update(frame, xscale, yscale, angle, instance, nullptr);

    std::vector<const skel::Slot*> found;
    for (const skel::Slot* slot : skeleton->drawOrder)
        if (slot->attachment && AttachmentHolds(*slot, *slot->attachment, px, py)) found.push_back(slot);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        RValue value;
        RValue_InitReal(&value, 0);
        RValue_SetString(&value, (*it)->data->name.c_str());
        DsList_Add(list, &value);
        RValue_Release(&value);
    }
}

// --- bounds ---------------------------------------------------------------------------------------

void SkeletonBounds_DrawLine(float x1, float y1, float x2, float y2) {
    if (!GR_Shader_Current() && g_SkeletonDrawHooks.drawLine) {
        g_SkeletonDrawHooks.drawLine(x1, y1, x2, y2);
        return;
    }
    auto* v = static_cast<TexturedVertex*>(
        VertexBuilder_AllocVertices(PRIM_LINELIST, WhiteTexture(), kFormatTextured, 2));
    if (!v) return;
    const uint32_t colour = g_SkeletonDrawHooks.drawColour ? g_SkeletonDrawHooks.drawColour() : 0xFFFFFFFFu;
    const float z = GetCurrentDrawDepth();
    v[0] = {0, 0, colour, x1, y1, z};
    v[1] = {0, 0, colour, x2, y2, z};
}

void SkeletonBounds_Draw(const skel::SkeletonBounds& bounds, float x, float y) {
    const float l = bounds.minX + x, t = bounds.minY + y, r = bounds.maxX + x, b = bounds.maxY + y;
    SkeletonBounds_DrawLine(l, t, l, b);
    SkeletonBounds_DrawLine(l, b, r, b);
    SkeletonBounds_DrawLine(r, b, r, t);
    SkeletonBounds_DrawLine(r, t, l, t);
    for (const std::vector<float>& polygon : bounds.polygons) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            SkeletonBounds_DrawLine(polygon[2 * i] + x, polygon[2 * i + 1] + y, polygon[2 * j] + x,
                                    polygon[2 * j + 1] + y);
        }
    }
}
