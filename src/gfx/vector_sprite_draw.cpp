// Drawing vector sprites: placing a frame, clip masks through the stencil buffer, colour
// transforms, anti-aliased edges, gradient and bitmap fills, and the render cache.
//
// Anti-aliasing spreads each edge pair outward by its points' edge offsets into a quad whose outer
// side is transparent; the spread is scaled so that it stays about a pixel wide on screen (the edge
// scale, from the projected size of a shape unit).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/console.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/shader_program.h"
#include "gfx/sprite.h"
#include "gfx/sprite_draw_flags.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "gfx/vertex_builder.h"

namespace {

constexpr int kMaxBatch = VertexBuilder_MaxBatchVertices();
constexpr int kTrianglesPerRun = kMaxBatch / 3;
constexpr int kEdgePairsPerRun = kMaxBatch / 6;

// Work areas: transformed and outer points of a fill, and of a line.
struct WorkAreas {
    std::vector<float> fill, fillOuter, line, lineOuter;
    WorkAreas() {
        for (auto* v : {&fill, &fillOuter, &line, &lineOuter}) v->resize(size_t(kVectorMaxPoints) * 2);
    }
};
WorkAreas& Work() {
    static WorkAreas areas;
    return areas;
}

struct Vertex16 {
    float x, y, z;
    uint32_t colour;
};
struct Vertex24 {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

uint8_t Clamp255(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Where vertices go: runs reserved from the batch, or a CPU array (the render cache's builds).
struct Emitter {
    bool wide = false; // 24-byte vertices
    GRTexture* texture = nullptr;
    float z = 0;
    std::vector<uint8_t>* cpu = nullptr;

    int Stride() const { return wide ? 24 : 16; }
    uint8_t* Reserve(int n) {
        if (cpu) {
            const size_t at = cpu->size();
            cpu->resize(at + size_t(n) * size_t(Stride()));
            return cpu->data() + at;
        }
        return static_cast<uint8_t*>(VertexBuilder_AllocVertices(
            PRIM_TRIANGLELIST, wide ? texture : WhiteTexture(), uint32_t(Stride()), n));
    }
};

// How a piece's vertices are coloured and mapped.
struct PieceStyle {
    const uint32_t* colours = nullptr; // per point (already transformed), else `colour`
    uint32_t colour = 0;
    // Texture coordinates: a matrix applied to the untransformed point, or the constant (u, v).
    bool mapped = false;
    Matrix44 map{};
    float u = 0, v = 0;
};

// One piece's geometry: transformed points and outer points, and the untransformed ones for the
// texture mapping.
struct PieceGeometry {
    const float* points;
    const float* outer; // null without anti-aliasing
    const float* source;
    const float* offsets;
    int32_t offsetCount;
    float edgeScale;
};

void Put(Emitter& em, uint8_t*& at, const PieceGeometry& g, const PieceStyle& s, int32_t i, bool outer) {
    const float* p = outer ? g.outer : g.points;
    uint32_t colour = s.colours ? s.colours[i] : s.colour;
    if (outer) colour &= 0x00FFFFFFu;
    if (em.wide) {
        Vertex24 v{s.u, s.v, colour, p[2 * i], p[2 * i + 1], em.z};
        if (s.mapped) {
            float sx = g.source[2 * i], sy = g.source[2 * i + 1];
            if (outer && i < g.offsetCount) {
                sx += g.offsets[2 * i] * g.edgeScale;
                sy += g.offsets[2 * i + 1] * g.edgeScale;
            }
            v.u = sx * s.map.m[0] + sy * s.map.m[4] + s.map.m[12];
            v.v = sx * s.map.m[1] + sy * s.map.m[5] + s.map.m[13];
        }
        memcpy(at, &v, sizeof v);
        at += sizeof v;
    } else {
        const Vertex16 v{p[2 * i], p[2 * i + 1], em.z, colour};
        memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

// Edge quads (when anti-aliased) then triangles, in runs the batch can take -> triangles drawn.
int32_t EmitPiece(Emitter& em, const PieceGeometry& g, const PieceStyle& s,
                  const std::vector<uint16_t>& edges, const std::vector<uint16_t>& triangles) {
    int32_t drawn = 0;
    if (g.outer) {
        const int32_t pairs = int32_t(edges.size() / 2);
        for (int32_t first = 0; first < pairs; first += kEdgePairsPerRun) {
            const int32_t n = std::min(kEdgePairsPerRun, pairs - first);
            uint8_t* at = em.Reserve(n * 6);
            if (!at) return drawn;
            for (int32_t k = first; k < first + n; ++k) {
                const int32_t i = edges[size_t(2 * k)], j = edges[size_t(2 * k + 1)];
                Put(em, at, g, s, i, false);
                Put(em, at, g, s, j, false);
                Put(em, at, g, s, i, true);
                Put(em, at, g, s, i, true);
                Put(em, at, g, s, j, false);
                Put(em, at, g, s, j, true);
            }
            drawn += 2 * n;
        }
    }
    const int32_t count = int32_t(triangles.size() / 3);
    for (int32_t first = 0; first < count; first += kTrianglesPerRun) {
        const int32_t n = std::min(kTrianglesPerRun, count - first);
        uint8_t* at = em.Reserve(n * 3);
        if (!at) return drawn;
        for (int32_t k = 3 * first; k < 3 * (first + n); ++k) Put(em, at, g, s, triangles[size_t(k)], false);
        drawn += n;
    }
    return drawn;
}

// The points through the 2-D part of the matrix; outer points (when asked) spread by the offsets
// through its linear part. Offsets past their count spread nothing.
void Transform(const Matrix44& m, const std::vector<float>& in, int32_t count,
               const std::vector<float>* offsets, float edgeScale, float* out, float* outer) {
    const float a = m.m[0], c = m.m[1], b = m.m[4], d = m.m[5], tx = m.m[12], ty = m.m[13];
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[size_t(2 * i)], y = in[size_t(2 * i + 1)];
        out[2 * i] = x * a + y * b + tx;
        out[2 * i + 1] = x * c + y * d + ty;
    }
    if (!outer) return;
    const int32_t spread = std::min(count, int32_t(offsets->size() / 2));
    for (int32_t i = 0; i < count; ++i) {
        float ox = 0, oy = 0;
        if (i < spread)
            ox = (*offsets)[size_t(2 * i)] * edgeScale, oy = (*offsets)[size_t(2 * i + 1)] * edgeScale;
        outer[2 * i] = out[2 * i] + ox * a + oy * b;
        outer[2 * i + 1] = out[2 * i + 1] + ox * c + oy * d;
    }
}

uint32_t TransformColour(uint32_t c, const int32_t m[4], const int32_t add[4]) {
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int64_t v = int64_t(m[ch]) * int64_t((c >> (8 * ch)) & 0xFF) / 256 + add[ch];
        out |= uint32_t(Clamp255(v)) << (8 * ch);
    }
    return out;
}

Matrix44 Scale(float sx, float sy) {
    return VectorMatrix(sx, 0, 0, 0, sy, 0);
}
Matrix44 Translate(float x, float y) {
    return VectorMatrix(1, 0, x, 0, 1, y);
}
Matrix44 Times(const Matrix44& a, const Matrix44& b) {
    Matrix44 out;
    Matrix_Multiply(&out, a, b);
    return out;
}

// The page of a texture-page entry when it can be drawn, else null.
const TexturePage* EntryPage(const TPageEntry* e) {
    return e ? TexturePage_Get(e->page, true) : nullptr;
}
const TPageEntry* FrameEntry(const CSprite& s, int32_t frame) {
    return frame >= 0 && size_t(frame) < s.frames.size() ? s.frames[size_t(frame)] : nullptr;
}

// What a textured fill needs: its texture, its coordinate matrix, and its wrap state.
struct TexturedFill {
    GRTexture* texture;
    Matrix44 map;
    uint32_t clamp;
};
enum class FillResult { kDraw, kSkipFill, kEndSubShape };

FillResult PrepareTexturedFill(const CSprite& sprite, const VectorFillStyle& f, const Matrix44& gradientSpace,
                               TexturedFill* out) {
    if (f.kind == VECTOR_FILL_GRADIENT) {
        out->clamp = 1;
        if (f.frame >= 0) {
            const TPageEntry* e = FrameEntry(sprite, f.frame);
            const TexturePage* p = EntryPage(e);
            if (!p || !p->texture || p->width == 0 || p->height == 0) return FillResult::kEndSubShape;
            const float pw = p->width, ph = p->height;
            out->texture = p->texture;
            out->map = Times(Times(Times(f.matrix, gradientSpace),
                                   Scale(float(e->sourceWidth - 1) / pw, float(e->sourceHeight - 1) / ph)),
                             Translate(float(e->sourceX) / pw, float(e->sourceY) / ph));
            return FillResult::kDraw;
        }
        const TexturePage* p = f.page >= 0 ? TexturePage_Get(f.page, true) : nullptr;
        if (!p || !p->texture) return FillResult::kEndSubShape;
        out->texture = p->texture;
        out->map = Times(f.matrix, gradientSpace);
        return FillResult::kDraw;
    }
    // Bitmap fills.
    if (f.item < 0 || f.item >= sprite.swfItemCount) return FillResult::kSkipFill;
    const SWFItem& item = sprite.swfItems[f.item];
    const uint32_t wrapFlags = uint32_t(f.flags) & ~2u;
    if (const TPageEntry* e = FrameEntry(sprite, item.frame)) {
        const TexturePage* p = EntryPage(e);
        if (!p || !p->texture || p->width == 0 || p->height == 0) return FillResult::kEndSubShape;
        const float originalW = item.width > 0 ? float(item.width) : float(e->sourceWidth);
        const float originalH = item.height > 0 ? float(item.height) : float(e->sourceHeight);
        const float rx = originalW > 0 ? float(e->sourceWidth) / originalW : 1.0f;
        const float ry = originalH > 0 ? float(e->sourceHeight) / originalH : 1.0f;
        out->texture = p->texture;
        out->map = Times(Times(f.matrix, Translate(float(e->sourceX) / rx, float(e->sourceY) / ry)),
                         Scale(rx / float(p->width), ry / float(p->height)));
        out->clamp = wrapFlags;
        return FillResult::kDraw;
    }
    if (item.page < 0) return FillResult::kSkipFill;
    const TexturePage* p = TexturePage_Get(item.page, true);
    if (!p || !p->texture || p->width == 0 || p->height == 0) return FillResult::kEndSubShape;
    out->texture = p->texture;
    out->map = Times(f.matrix, Scale(1.0f / float(p->width), 1.0f / float(p->height)));
    out->clamp = wrapFlags != 0 ? 1 : 0;
    return FillResult::kDraw;
}

struct DrawParams {
    Matrix44 matrix;
    float edgeScale;
    bool antialias;
    bool textured;
    Matrix44 gradientSpace;
    int32_t m[4];   // combined multipliers
    int32_t add[4]; // additions
    GRTexture* texture;
    float u, v;
    bool onlyCacheable; // building a cache buffer: solid and vertex-coloured pieces only
};

// Every piece of the shape, in order -> triangles drawn.
int32_t DrawPieces(const CSprite& sprite, const VectorShape& shape, const DrawParams& d, Emitter& base) {
    WorkAreas& work = Work();
    int32_t drawn = 0;
    for (const VectorSubShape& sub : shape.subShapes) {
        for (const VectorMesh& mesh : sub.meshes) {
            if (mesh.skip) continue;
            // Fill.
            const bool hasFill = mesh.fillIndex >= 0 && mesh.TriangleCount() > 0;
            const VectorFillStyle* fill = hasFill && size_t(mesh.fillIndex) < sub.fills.size()
                                              ? &sub.fills[size_t(mesh.fillIndex)]
                                              : nullptr;
            if (hasFill && mesh.PointCount() > kVectorMaxPoints) {
                g_pDebugConsole->Output("%s", kVectorTooManyVerts);
                continue;
            }
            bool fillOk = fill && fill->kind != VECTOR_FILL_NONE;
            const bool edges = d.antialias && mesh.EdgeOffsetCount() > 0;
            if (fillOk && edges && mesh.EdgeOffsetCount() > kVectorMaxPoints) {
                g_pDebugConsole->Output("%s", kVectorTooManyAAVerts);
                continue;
            }
            bool endSubShape = false;
            if (fillOk) {
                const bool textured = fill->kind == VECTOR_FILL_BITMAP ||
                                      (fill->kind == VECTOR_FILL_GRADIENT && mesh.colours.empty());
                PieceStyle style;
                Emitter em = base;
                TexturedFill tf{};
                if (textured) {
                    if (d.onlyCacheable) {
                        fillOk = false;
                    } else {
                        const FillResult r = PrepareTexturedFill(sprite, *fill, d.gradientSpace, &tf);
                        if (r == FillResult::kEndSubShape) endSubShape = true;
                        fillOk = r == FillResult::kDraw;
                    }
                    if (fillOk) {
                        RenderStateManager::SetSamplerState(0, SS_ADDRESSU, tf.clamp);
                        RenderStateManager::SetSamplerState(0, SS_ADDRESSV, tf.clamp);
                        uint32_t c = 0;
                        for (int ch = 0; ch < 4; ++ch)
                            c |= uint32_t(Clamp255(int64_t(d.m[ch]) + d.add[ch])) << (8 * ch);
                        style.colour = c;
                        style.mapped = true;
                        style.map = tf.map;
                        em.wide = true;
                        em.texture = tf.texture;
                    }
                } else {
                    em.wide = d.textured;
                    em.texture = d.texture;
                    style.u = d.u, style.v = d.v;
                }
                if (fillOk) {
                    const int32_t n = mesh.PointCount();
                    Transform(d.matrix, mesh.points, n, &mesh.edgeOffsets, d.edgeScale, work.fill.data(),
                              edges ? work.fillOuter.data() : nullptr);
                    std::vector<uint32_t> colours;
                    if (!textured) {
                        if (fill->kind == VECTOR_FILL_SOLID) {
                            style.colour = TransformColour(fill->colour, d.m, d.add);
                        } else {
                            colours.resize(size_t(n));
                            for (int32_t i = 0; i < n; ++i)
                                colours[size_t(i)] = TransformColour(mesh.colours[size_t(i)], d.m, d.add);
                            style.colours = colours.data();
                        }
                    }
                    const PieceGeometry g{work.fill.data(),       edges ? work.fillOuter.data() : nullptr,
                                          mesh.points.data(),     mesh.edgeOffsets.data(),
                                          mesh.EdgeOffsetCount(), d.edgeScale};
                    static const std::vector<uint16_t> kNoEdges;
                    drawn += EmitPiece(em, g, style, edges ? mesh.edgePairs : kNoEdges, mesh.triangles);
                }
            }
            if (endSubShape) break;
            // Line.
            if (mesh.lineIndex >= 0 && mesh.LineTriangleCount() > 0 &&
                size_t(mesh.lineIndex) < sub.lineColours.size()) {
                const int32_t n = std::min(mesh.LinePointCount(), kVectorMaxPoints);
                const bool lineEdges = d.antialias && mesh.LineEdgeOffsetCount() > 0;
                std::vector<float> offsets(mesh.lineEdgeOffsets.begin(),
                                           mesh.lineEdgeOffsets.begin() +
                                               std::min<ptrdiff_t>(ptrdiff_t(mesh.lineEdgeOffsets.size()),
                                                                   ptrdiff_t(kVectorMaxPoints) * 2));
                Transform(d.matrix, mesh.linePoints, n, &offsets, d.edgeScale, work.line.data(),
                          lineEdges ? work.lineOuter.data() : nullptr);
                PieceStyle style;
                style.colour = TransformColour(sub.lineColours[size_t(mesh.lineIndex)], d.m, d.add);
                style.u = d.u, style.v = d.v;
                Emitter em = base;
                em.wide = d.textured;
                em.texture = d.texture;
                const PieceGeometry g{work.line.data(),
                                      lineEdges ? work.lineOuter.data() : nullptr,
                                      mesh.linePoints.data(),
                                      offsets.data(),
                                      int32_t(offsets.size() / 2),
                                      d.edgeScale};
                static const std::vector<uint16_t> kNoEdges;
                drawn +=
                    EmitPiece(em, g, style, lineEdges ? mesh.lineEdgePairs : kNoEdges, mesh.lineTriangles);
            }
        }
    }
    return drawn;
}

Matrix44 Identity() {
    Matrix44 m;
    Matrix_Identity(&m);
    return m;
}

// The render cache's buffer of the shape's solid and vertex-coloured pieces in shape coordinates
// -> null when there is nothing to draw; *count the vertices written.
VertexBufferGPU* BuildBuffer(const CSprite& sprite, const VectorShape& shape, DrawParams d, int32_t* count) {
    std::vector<uint8_t> bytes;
    Emitter em;
    em.cpu = &bytes;
    em.z = GetCurrentDrawDepth();
    d.matrix = Identity();
    d.onlyCacheable = true;
    DrawPieces(sprite, shape, d, em);
    const int stride = d.textured ? 24 : 16;
    *count = int32_t(bytes.size() / size_t(stride));
    if (*count == 0) return nullptr;
    auto* record = new VertexBufferGPU;
    VertexBufferGPU_Create(record, uint32_t(stride), *count, 0);
    if (!record->buffer) {
        delete record;
        return nullptr;
    }
    VertexBufferGPU_Upload(record, bytes.data(), uint32_t(bytes.size()));
    return record;
}

// The cached draw -> the triangles drawn, or -1 when the cache cannot serve it.
int32_t DrawCached(const CSprite& sprite, VectorShape* shape, const DrawParams& d) {
    VectorCacheKey probe;
    const auto pack = [](const int32_t v[4]) {
        return uint64_t(uint16_t(v[0])) << 48 | uint64_t(uint16_t(v[1])) << 32 |
               uint64_t(uint16_t(v[2])) << 16 | uint64_t(uint16_t(v[3]));
    };
    const uint64_t additions = pack(d.add);
    probe.hashSource = uint64_t(d.textured) ^ pack(d.m) ^ ((additions << 8) | (additions >> 56));
    probe.textured = d.textured;
    for (int ch = 0; ch < 4; ++ch)
        probe.values[ch] = uint16_t(d.m[ch]), probe.values[4 + ch] = uint16_t(d.add[ch]);
    if (!shape->cache) {
        shape->cache = new VectorCacheIndex;
        shape->cache->Init(16);
    }
    VectorCacheIndex& index = *shape->cache;
    const int32_t slot = index.Find(probe);
    VectorCacheKey* key = slot >= 0 ? index.slots[slot].key : nullptr;
    if (!key) {
        key = new VectorCacheKey(probe);
        index.Insert(key);
    }
    const float requested = d.antialias ? d.edgeScale : 0.0f;
    VectorCacheEntry* entry = nullptr;
    for (VectorCacheEntry* e = key->entries; e; e = e->keyNext) {
        if (0.8f * e->scale <= requested && requested <= 1.25f * e->scale) {
            entry = e;
            break;
        }
    }
    const int stride = d.textured ? 24 : 16;
    if (!entry) {
        const int64_t count = d.antialias ? shape->vertexCountAA : shape->vertexCount;
        const int64_t bytes = count * stride + kVectorCacheEntryOverhead;
        if (bytes > g_VectorSpriteCache.limit || !VectorSpriteCache_Evict(int32_t(bytes), key, true, -1, -1))
            return -1;
        int32_t written = 0;
        VertexBufferGPU* buffer = BuildBuffer(sprite, *shape, d, &written);
        if (!buffer) return written == 0 ? 0 : -1;
        entry = VectorSpriteCache_Add(key, buffer, written, stride, requested);
        if (!entry) {
            VertexBufferGPU_Release(buffer);
            delete buffer;
            return -1;
        }
    }
    VectorSpriteCache_Touch(entry);
    Matrix44 world, drawWorld;
    GR_GetMatrix(MATRIX_WORLD, &world);
    Matrix_Multiply(&drawWorld, d.matrix, world);
    GR_SetMatrix(MATRIX_WORLD, drawWorld);
    VertexBuilder_Flush();
    VertexBuilder_DrawVertexBuffer(PRIM_TRIANGLELIST, entry->vertexCount, 0, uint32_t(stride),
                                   d.textured ? d.texture : WhiteTexture(), entry->vertices);
    GR_SetMatrix(MATRIX_WORLD, world);
    return entry->vertexCount / 3;
}

} // namespace

int32_t VectorShape_Draw(const CSprite& sprite, VectorShape* shape, const Matrix44& matrix, float edgeScale,
                         bool antialias, bool textured, const Matrix44& gradientSpace, uint32_t colour,
                         const int32_t multipliers[4], const int32_t additions[4], GRTexture* texture,
                         float u, float v) {
    if (!shape) return 0;
    DrawParams d{};
    d.matrix = matrix;
    d.edgeScale = edgeScale;
    d.antialias = antialias;
    d.textured = textured;
    d.gradientSpace = gradientSpace;
    for (int ch = 0; ch < 4; ++ch) {
        d.m[ch] = int32_t(((int64_t((colour >> (8 * ch)) & 0xFF) + 1) * multipliers[ch]) >> 8);
        d.add[ch] = additions[ch];
    }
    d.texture = texture;
    d.u = u, d.v = v;
    if (g_VectorSpriteCache.limit > 0 && !shape->textured) {
        const int32_t drawn = DrawCached(sprite, shape, d);
        if (drawn >= 0) return drawn;
    }
    Emitter em;
    em.z = GetCurrentDrawDepth();
    return DrawPieces(sprite, *shape, d, em);
}

// ---- Sprites ----

namespace {

// The saved states a vector draw changes.
struct SavedStates {
    static constexpr int kStates[6] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                                       RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    uint32_t values[6];
    uint32_t addressU, addressV;

    SavedStates() {
        for (int i = 0; i < 6; ++i) values[i] = RenderStateManager::GetRenderState(kStates[i]);
        addressU = RenderStateManager::GetSamplerState(0, SS_ADDRESSU);
        addressV = RenderStateManager::GetSamplerState(0, SS_ADDRESSV);
    }
    ~SavedStates() {
        for (int i = 0; i < 6; ++i) RenderStateManager::SetRenderState(kStates[i], values[i]);
        RenderStateManager::SetSamplerState(0, SS_ADDRESSU, addressU);
        RenderStateManager::SetSamplerState(0, SS_ADDRESSV, addressV);
    }
    uint32_t Get(int state) const {
        for (int i = 0; i < 6; ++i)
            if (kStates[i] == state) return values[i];
        return 0;
    }
};

constexpr uint32_t kStencilAlways = 8, kStencilEqual = 3;
constexpr uint32_t kStencilKeep = 1, kStencilIncrement = 7, kStencilDecrement = 8;

void MaskWrites(uint32_t func, uint32_t pass) {
    RenderStateManager::SetRenderState(RS_STENCILFUNC, func);
    RenderStateManager::SetRenderState(RS_STENCILPASS, pass);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 0);
}

void MaskedDrawing(const SavedStates& saved) {
    RenderStateManager::SetRenderState(RS_STENCILFUNC, kStencilEqual);
    RenderStateManager::SetRenderState(RS_STENCILPASS, kStencilKeep);
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, saved.Get(RS_COLORWRITEENABLE));
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, saved.Get(RS_ZWRITEENABLE));
}

// The edge scale: the inverse of the on-screen length of a shape unit (half the larger projected
// length of the two unit axes), times the level.
float EdgeScale(const Matrix44& matrix, float level) {
    Matrix44 full;
    Matrix_Multiply(&full, matrix, *GR_GetMatrixPointer(MATRIX_WORLD_VIEW_PROJECTION));
    int vx, vy, vw, vh;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    const float z = GetCurrentDrawDepth();
    float p[3][2];
    const float in[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        float out[4];
        Matrix_TransformPoint(full, in[i][0], in[i][1], z, out);
        const float w = out[3] != 0.0f ? out[3] : 1.0f;
        p[i][0] = out[0] / w * float(vw);
        p[i][1] = out[1] / w * float(vh);
    }
    const float d1 = std::hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]);
    const float d2 = std::hypot(p[2][0] - p[0][0], p[2][1] - p[0][1]);
    const float r = 0.5f * std::max(d1, d2);
    return (r > 0.0f ? 1.0f / r : 1.0f) * level;
}

// translate(-xo, -yo) x scale x rotate x translate(x, y).
Matrix44 Placement(float xo, float yo, float x, float y, float xScale, float yScale, float angle) {
    Matrix44 rotate;
    Matrix_BuildRotationZ(&rotate, angle);
    return Times(Times(Times(Translate(-xo, -yo), Scale(xScale, yScale)), rotate), Translate(x, y));
}

// The SWF gradient square (-16384..16384) onto 0..1.
Matrix44 GradientSpace() {
    return VectorMatrix(1.0f / 32768.0f, 0, 0.5f, 0, 1.0f / 32768.0f, 0.5f);
}

uint32_t ColourWord(int32_t colour, float alpha) {
    const int32_t a =
        std::isfinite(alpha) ? std::clamp(int32_t(std::clamp(alpha * 255.0f, -1.0f, 256.0f)), 0, 255) : 0;
    return uint32_t(a) << 24 | (uint32_t(colour) & 0xFFFFFFu);
}

// What solid pieces are textured with under a user shader: frame 0's page with its top-left, or
// the fallback texture.
struct SolidTexture {
    bool textured = false;
    GRTexture* texture = nullptr;
    float u = 0, v = 0;
};
SolidTexture SolidPieceTexture(const CSprite& s) {
    SolidTexture t;
    if (const TPageEntry* e = FrameEntry(s, 0)) {
        if (const TexturePage* p = EntryPage(e); p && p->texture && p->width && p->height) {
            t.texture = p->texture;
            t.u = float(e->sourceX) / float(p->width);
            t.v = float(e->sourceY) / float(p->height);
        }
    } else if (s.frames.empty()) {
        t.texture = GR_FallbackTexture();
    }
    t.textured = GR_Shader_Current() != nullptr && t.texture != nullptr;
    return t;
}

// Copies of a frame over the region (rows outer, columns inner), each drawn by `draw` at a position.
template <typename Draw>
void DrawTiledCopies(const CSprite& s, float x, float y, float xScale, float yScale, bool tileH, bool tileV,
                     float regionLeft, float regionTop, float regionWidth, float regionHeight, Draw draw) {
    if (xScale == 0.0f || yScale == 0.0f) return;
    struct Axis {
        float first, step;
        int64_t copies;
    };
    const auto axis = [](float pos, float scale, int32_t size, int32_t origin, bool tiled, float start,
                         float extent, Axis* out) {
        if (!tiled) {
            *out = {pos, 0, 1};
            return true;
        }
        const float w = std::fabs(scale) * float(size);
        // A tile of no size (or not finite) would never cover the region.
        if (!(w > 0.0f) || !std::isfinite(w)) return false;
        const float o = float(origin) * scale + (scale < 0 ? w : 0.0f);
        float c = pos - start - o;
        if (c < 0 || c >= w) {
            c = std::fmod(c, w);
            if (c < 0) c = std::fmod(c + w, w);
        }
        const double copies = std::ceil(double(extent) / double(w)) + 1.0;
        if (!std::isfinite(copies)) return false;
        *out = {o + start + (c > 0 ? c - w : c), w, int64_t(std::max(copies, 0.0))};
        return true;
    };
    Axis ax, ay;
    if (!axis(x, xScale, s.width, s.xOrigin, tileH, tileH ? regionLeft : 0.0f, regionWidth, &ax)) return;
    if (!axis(y, yScale, s.height, s.yOrigin, tileV, tileV ? regionTop : 0.0f, regionHeight, &ay)) return;
    for (int64_t row = 0; row < ay.copies; ++row)
        for (int64_t col = 0; col < ax.copies; ++col)
            draw(ax.first + float(col) * ax.step, ay.first + float(row) * ay.step);
}

} // namespace

void CSprite::DrawSWF(int32_t frame, float xo, float yo, float x, float y, float xScale, float yScale,
                      float angle, int32_t colour, float alpha) const {
    if (!swfItems || !swfTimeline || swfTimeline->frameCount <= 0) return;
    const int32_t count = swfTimeline->frameCount;
    frame %= count;
    if (frame < 0) frame += count;
    const SWFFrame& f = swfTimeline->frames[size_t(frame)];
    const SavedStates saved;
    const uint32_t colourWord = ColourWord(colour, alpha);
    const Matrix44 sprite = Placement(xo / 0.05f, yo / 0.05f, x, y, xScale * 0.05f, yScale * 0.05f, angle);
    const Matrix44 gradientSpace = GradientSpace();
    const SolidTexture solid = SolidPieceTexture(*this);

    const auto drawObject = [&](const SWFDisplayObject& o, bool antialias) {
        if (!o.shown || o.item < 0 || o.item >= swfItemCount) return;
        const SWFItem& item = swfItems[o.item];
        if (item.kind != SWF_ITEM_SHAPE || !item.shape) return;
        const Matrix44 m = Times(o.matrix, sprite);
        const float edgeScale = antialias ? EdgeScale(m, g_SpriteDrawFlags.swfAntiAliasLevel) : 1.0f;
        VectorShape_Draw(*this, item.shape, m, edgeScale, antialias, solid.textured, gradientSpace,
                         colourWord, o.multipliers, o.additions, solid.texture, solid.u, solid.v);
    };

    std::vector<const SWFDisplayObject*> masks;
    int32_t level = 0;
    for (const SWFDisplayObject& o : f.objects) {
        // Masks whose depth range ended are drawn again, decrementing, to undo them.
        for (size_t i = masks.size(); i-- > 0;) {
            if (masks[i]->clipDepth >= o.depth) continue;
            MaskWrites(kStencilAlways, kStencilDecrement);
            drawObject(*masks[i], false);
            --level;
            RenderStateManager::SetRenderState(RS_STENCILREF, uint32_t(level));
            MaskedDrawing(saved);
            masks.erase(masks.begin() + ptrdiff_t(i));
        }
        const bool isMask = o.clipDepth > 0;
        if (isMask) {
            masks.push_back(&o);
            RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
            MaskWrites(kStencilAlways, kStencilIncrement);
            ++level;
        }
        if (level == 0) RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
        drawObject(o, !isMask && g_SpriteDrawFlags.swfAntiAlias);
        if (isMask) {
            RenderStateManager::SetRenderState(RS_STENCILREF, uint32_t(level));
            MaskedDrawing(saved);
        }
    }
    if (!masks.empty()) {
        MaskWrites(kStencilAlways, kStencilDecrement);
        for (const SWFDisplayObject* m : masks) drawObject(*m, false);
    }
}

void CSprite::DrawSVG(int32_t frame, float xo, float yo, float x, float y, float xScale, float yScale,
                      float angle, int32_t colour, float alpha) const {
    if (!shapes || !frameShapes || frameCount <= 0) return;
    frame %= frameCount;
    if (frame < 0) frame += frameCount;
    const int32_t shapeIndex = frameShapes[frame];
    if (shapeIndex < 0 || shapeIndex >= shapeCount) return;
    const SavedStates saved;
    const Matrix44 m = Placement(xo, yo, x, y, xScale, yScale, angle);
    const bool antialias = g_SpriteDrawFlags.svgAntiAlias;
    const float edgeScale = antialias ? EdgeScale(m, g_SpriteDrawFlags.svgAntiAliasLevel) : 1.0f;
    const SolidTexture solid = SolidPieceTexture(*this);
    static const int32_t kMultipliers[4] = {256, 256, 256, 256}, kAdditions[4] = {};
    VectorShape_Draw(*this, &shapes[shapeIndex], m, edgeScale, antialias, solid.textured, GradientSpace(),
                     ColourWord(colour, alpha), kMultipliers, kAdditions, solid.texture, solid.u, solid.v);
}

void CSprite::DrawSWFTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileH,
                           bool tileV, float regionLeft, float regionTop, float regionWidth,
                           float regionHeight, int32_t colour, float alpha) const {
    DrawTiledCopies(*this, x, y, xScale, yScale, tileH, tileV, regionLeft, regionTop, regionWidth,
                    regionHeight, [&](float px, float py) {
                        DrawSWF(frame, float(xOrigin), float(yOrigin), px, py, xScale, yScale, 0.0f, colour,
                                alpha);
                    });
}

void CSprite::DrawSVGTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileH,
                           bool tileV, float regionLeft, float regionTop, float regionWidth,
                           float regionHeight, int32_t colour, float alpha) const {
    DrawTiledCopies(*this, x, y, xScale, yScale, tileH, tileV, regionLeft, regionTop, regionWidth,
                    regionHeight, [&](float px, float py) {
                        DrawSVG(frame, float(xOrigin), float(yOrigin), px, py, xScale, yScale, 0.0f, colour,
                                alpha);
                    });
}
