// Reading the vector records of SWF (type 1) and vector-shape (type 3) sprites.
//
// Records are 32-bit little-endian words; floats single precision; 16-bit indices one per word.
// Every element of a mesh array takes one word per number: a point or offset two, a colour one, a
// pair or edge two, a triangle three. SWF coordinates are twentieths of a pixel (the frame list's
// boxes are scaled by 0.05 as they are read).
//
// Every count is checked against the words left before anything is allocated, so a record that
// claims more than it holds fails its load with a reason rather than reading past its end.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/vector_cache.h"
#include "gfx/vector_sprite.h"
#include "io/file_read.h"

Matrix44 VectorMatrix(float a, float b, float tx, float c, float d, float ty) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[0] = a, m.m[1] = c, m.m[4] = b, m.m[5] = d, m.m[12] = tx, m.m[13] = ty;
    return m;
}

VectorShape::~VectorShape() {
    if (cache) {
        cache->Free();
        delete cache;
    }
    for (VectorSubShape& sub : subShapes)
        for (VectorFillStyle& f : sub.fills)
            if (f.page >= 0) TexturePage_Unload(f.page);
}

void VectorShape_CountVertices(VectorShape* shape) {
    int64_t t = 0, e = 0;
    shape->textured = false;
    for (const VectorSubShape& sub : shape->subShapes) {
        for (const VectorMesh& m : sub.meshes) {
            if (m.skip) continue;
            if (m.fillIndex >= 0 && m.TriangleCount() > 0 && size_t(m.fillIndex) < sub.fills.size()) {
                t += m.TriangleCount();
                e += 2 * int64_t(m.EdgePairCount());
                const VectorFillStyle& f = sub.fills[size_t(m.fillIndex)];
                if (f.kind == VECTOR_FILL_BITMAP || (f.kind == VECTOR_FILL_GRADIENT && m.colours.empty()))
                    shape->textured = true;
            }
            if (m.lineIndex >= 0 && m.LineTriangleCount() > 0) {
                t += m.LineTriangleCount();
                e += 2 * int64_t(m.LineEdgePairCount());
            }
        }
    }
    shape->vertexCount = int32_t(std::min<int64_t>(3 * t, INT32_MAX));
    shape->vertexCountAA = int32_t(std::min<int64_t>(3 * t + 3 * e, INT32_MAX));
}

void VectorSprite_Free(CSprite& s) {
    for (int32_t i = 0; i < s.swfItemCount; ++i) {
        SWFItem& item = s.swfItems[i];
        delete item.shape;
        if (item.page >= 0) TexturePage_Unload(item.page);
    }
    delete[] s.swfItems;
    s.swfItems = nullptr;
    s.swfItemCount = 0;
    delete s.swfTimeline;
    s.swfTimeline = nullptr;
    delete[] s.shapes;
    s.shapes = nullptr;
    s.shapeCount = 0;
    delete[] s.frameShapes;
    s.frameShapes = nullptr;
}

namespace {

// A bounded word reader: past the end it reads zeros and remembers the first reason.
class WordReader {
public:
    WordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t U32() {
        if (!Need(1, "the record ends inside a value")) return 0;
        uint32_t v;
        memcpy(&v, data_ + at_, 4);
        at_ += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t bits = U32();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    void SkipWords(uint64_t n) {
        if (Need(n, "the record ends inside a value")) at_ += n * 4;
    }
    // A count of elements of at least `words` words each, refused (0 and a reason) when negative or
    // when the words left cannot hold it.
    int32_t Count(uint32_t words, const char* what) {
        const int32_t n = I32();
        if (!ok()) return 0;
        if (n < 0 || !Need(uint64_t(n) * words, what)) {
            Fail(what);
            return 0;
        }
        return n;
    }
    // n bytes, padded to a multiple of 4 -> null (with a reason) when they run past the end.
    const uint8_t* Bytes(uint64_t n, const char* what) {
        const uint64_t padded = (n + 3) & ~uint64_t(3);
        if (!ok() || padded > size_ - at_) {
            Fail(what);
            return nullptr;
        }
        const uint8_t* p = data_ + at_;
        at_ += padded;
        return p;
    }
    bool Need(uint64_t words, const char* what) {
        if (ok() && words <= (size_ - at_) / 4) return true;
        Fail(what);
        return false;
    }
    bool ok() const { return error_ == nullptr; }
    const char* error() const { return error_; }
    void Fail(const char* what) {
        if (!error_) error_ = what;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    const char* error_ = nullptr;
};

template <typename T>
bool ReadArray(WordReader& r, int32_t count, uint32_t perElement, std::vector<T>* out) {
    if (!r.Need(uint64_t(count) * perElement, "a mesh array runs past the end of the record")) return false;
    out->resize(size_t(count) * perElement);
    for (T& v : *out) {
        if constexpr (std::is_same_v<T, float>) {
            v = r.F32();
        } else {
            v = static_cast<T>(r.U32());
        }
    }
    return true;
}

bool IndicesBelow(const std::vector<uint16_t>& indices, int32_t limit) {
    for (uint16_t i : indices)
        if (int32_t(i) >= limit) return false;
    return true;
}

struct ShapeContext {
    int32_t version;
    bool svg;
    const SWFItem* items; // read so far (SWF), for bitmap ids
    int32_t itemCount;
};

void ReadMatrix(WordReader& r, Matrix44* m) {
    float v[6];
    for (float& f : v) f = r.F32();
    *m = VectorMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    r.SkipWords(3);
}

void ReadFill(WordReader& r, const ShapeContext& c, VectorFillStyle* f) {
    const int32_t kind = r.I32();
    switch (kind) {
    case VECTOR_FILL_SOLID:
        f->kind = kind;
        f->colour = r.U32();
        break;
    case VECTOR_FILL_GRADIENT: {
        f->kind = kind;
        f->gradientKind = r.I32();
        f->frame = c.svg || c.version >= 8 ? r.I32() : -1;
        ReadMatrix(r, &f->matrix);
        const int32_t n = r.Count(2, "a gradient's entries run past the end of the record");
        f->entries.resize(size_t(n));
        for (VectorGradientEntry& e : f->entries) {
            e.ratio = r.I32();
            e.colour = r.U32();
        }
        break;
    }
    case VECTOR_FILL_BITMAP:
        f->kind = kind;
        f->flags = r.I32();
        f->bitmapId = r.I32();
        ReadMatrix(r, &f->matrix);
        f->item = -1;
        if (!c.svg) {
            for (int32_t i = 0; i < c.itemCount; ++i) {
                if (c.items[i].id == f->bitmapId) {
                    f->item = i;
                    break;
                }
            }
        }
        break;
    default:
        break; // the kind word alone: no style
    }
}

void ReadMesh(WordReader& r, const ShapeContext& c, VectorMesh* m) {
    m->kept = r.I32();
    m->fillIndex = r.I32();
    m->lineIndex = r.I32();
    int32_t n[10] = {};
    for (int i = 0; i < 6; ++i) n[i] = r.I32();
    if (c.svg || c.version >= 5) n[6] = r.I32(), n[7] = r.I32();
    if (c.svg || c.version >= 6) n[8] = r.I32(), n[9] = r.I32();
    for (int32_t v : n) {
        if (v < 0) {
            r.Fail("a mesh count is negative");
            return;
        }
    }
    // points, colours, pairs, triangles, line points, line triangles, edge pairs, edge offsets, line
    // edge pairs, line edge offsets.
    if (!ReadArray(r, n[0], 2, &m->points) || !ReadArray(r, n[1], 1, &m->colours) ||
        !ReadArray(r, n[2], 2, &m->pairs) || !ReadArray(r, n[3], 3, &m->triangles) ||
        !ReadArray(r, n[4], 2, &m->linePoints) || !ReadArray(r, n[5], 3, &m->lineTriangles) ||
        !ReadArray(r, n[6], 2, &m->edgePairs) || !ReadArray(r, n[7], 2, &m->edgeOffsets) ||
        !ReadArray(r, n[8], 2, &m->lineEdgePairs) || !ReadArray(r, n[9], 2, &m->lineEdgeOffsets))
        return;
    // Indices name points of their own mesh; a mesh that names one past them is never drawn.
    const int32_t points = m->PointCount(), linePoints = m->LinePointCount();
    m->skip = !IndicesBelow(m->triangles, points) || !IndicesBelow(m->edgePairs, points) ||
              !IndicesBelow(m->lineTriangles, linePoints) || !IndicesBelow(m->lineEdgePairs, linePoints) ||
              (!m->colours.empty() && m->colours.size() < size_t(points));
}

void ReadShape(WordReader& r, const ShapeContext& c, VectorShape* shape) {
    if (c.svg) r.U32(); // not used
    shape->minX = r.F32();
    shape->maxX = r.F32();
    shape->minY = r.F32();
    shape->maxY = r.F32();
    const int32_t subCount = r.Count(3, "a shape's sub-shapes run past the end of the record");
    shape->subShapes.resize(size_t(subCount));
    for (VectorSubShape& sub : shape->subShapes) {
        const int32_t fills = r.I32(), lines = r.I32(), meshes = r.I32();
        if (fills < 0 || lines < 0 || meshes < 0 ||
            !r.Need(uint64_t(fills) + uint64_t(lines) + uint64_t(meshes) * 9,
                    "a sub-shape's styles and meshes run past the end of the record"))
            r.Fail("a sub-shape's styles and meshes run past the end of the record");
        if (!r.ok()) return;
        sub.fills.resize(size_t(fills));
        for (VectorFillStyle& f : sub.fills) {
            ReadFill(r, c, &f);
            if (!r.ok()) return;
        }
        sub.lineColours.resize(size_t(lines));
        for (uint32_t& colour : sub.lineColours) colour = r.U32();
        sub.meshes.resize(size_t(meshes));
        for (VectorMesh& m : sub.meshes) {
            ReadMesh(r, c, &m);
            if (!r.ok()) return;
        }
    }
    VectorShape_CountVertices(shape);
}

// The masks after a record: count words are read by the caller; each a byte length and its bytes.
void ReadMasks(WordReader& r, CSprite& s, int32_t count) {
    std::vector<const uint8_t*> streams(static_cast<size_t>(count));
    std::vector<int32_t> lengths(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && r.ok(); ++i) {
        lengths[size_t(i)] = r.I32();
        if (lengths[size_t(i)] < 0) r.Fail("a collision mask's length is negative");
        streams[size_t(i)] = r.Bytes(uint64_t(std::max(lengths[size_t(i)], 0)),
                                     "a collision mask runs past the end of the record");
    }
    if (r.ok() && count > 0) s.DecodeMasks(streams.data(), lengths.data(), count);
}

// The gradient textures of an SWF sprite: 256 x 1 for linear gradients, 64 x 64 for radial ones.
void MakeGradientTextures(CSprite& s) {
    std::vector<uint32_t> texels;
    for (int32_t i = 0; i < s.swfItemCount; ++i) {
        if (!s.swfItems[i].shape) continue;
        for (VectorSubShape& sub : s.swfItems[i].shape->subShapes) {
            for (VectorFillStyle& f : sub.fills) {
                if (f.kind != VECTOR_FILL_GRADIENT) continue;
                int w = 0, h = 0;
                if (f.gradientKind == 0) {
                    w = 256, h = 1;
                    texels.resize(256);
                    for (int x = 0; x < 256; ++x) texels[size_t(x)] = SWF_GradientColourAt(&f, x);
                } else if (f.gradientKind == 1) {
                    w = h = 64;
                    texels.resize(64 * 64);
                    for (int row = 0; row < 64; ++row) {
                        for (int col = 0; col < 64; ++col) {
                            const double d =
                                std::sqrt(double((col - 31) * (col - 31) + (row - 31) * (row - 31)));
                            texels[size_t(row) * 64 + size_t(col)] =
                                SWF_GradientColourAt(&f, int32_t(d / 31.0 * 255.0));
                        }
                    }
                } else {
                    continue;
                }
                f.page =
                    TexturePage_CreateFromPixels(w, h, texels.data(), uint32_t(w * h * 4), TEXFMT_RGBA8, 0);
                const TexturePage* p = TexturePage_Find(f.page);
                f.texture = p ? p->texture : nullptr;
            }
        }
    }
}

// A measure truncated to an integer; a record's coordinates may be any floats, so values beyond the
// 32-bit range are held to it (NaN gives 0) instead of converting out of range.
int32_t TruncatedExtent(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

int32_t CornerRadius(double xo, double yo, double minX, double maxX, double minY, double maxY, bool roundUp) {
    double r = 0;
    for (double x : {minX, maxX})
        for (double y : {minY, maxY}) r = std::max(r, std::sqrt((x - xo) * (x - xo) + (y - yo) * (y - yo)));
    return TruncatedExtent(roundUp ? std::ceil(r) : r);
}

bool Fail(CSprite& s, const char** error, const char* why) {
    VectorSprite_Free(s);
    if (error) *error = why;
    return false;
}

} // namespace

bool CSprite::LoadSWF(const uint8_t* data, size_t size, int32_t xo, int32_t yo, const char** error) {
    if (error) *error = nullptr;
    if (!data) return false;
    VectorSprite_Free(*this);
    WordReader r(data, size);
    const int32_t first = r.I32();
    int32_t version = 4;
    uint32_t tablesSize = uint32_t(first);
    if (first < 0) {
        tablesSize = uint32_t(first) & 0x7FFFFFFFu;
        version = r.I32();
    }
    const uint8_t* tables = r.Bytes(tablesSize, "the JPEG table block runs past the end of the record");

    const int32_t itemCount = r.Count(2, "the items run past the end of the record");
    swfItems = new SWFItem[size_t(itemCount)];
    swfItemCount = itemCount;
    for (int32_t i = 0; i < itemCount && r.ok(); ++i) {
        SWFItem& item = swfItems[i];
        const int32_t kind = r.I32();
        item.id = r.I32();
        if (kind == SWF_ITEM_SHAPE) {
            item.kind = kind;
            item.shape = new VectorShape;
            ReadShape(r, ShapeContext{version, false, swfItems, i}, item.shape);
        } else if (kind == SWF_ITEM_BITMAP) {
            item.kind = kind;
            const int32_t format = r.I32(), w = r.I32(), h = r.I32();
            item.width = w, item.height = h;
            if (version >= 8) {
                item.frame = r.I32();
                continue;
            }
            const uint32_t lengths[3] = {r.U32(), r.U32(), r.U32()};
            const uint8_t* bytes = r.Bytes(uint64_t(lengths[0]) + lengths[1] + lengths[2],
                                           "a bitmap's data runs past the end of the record");
            if (!bytes) break;
            SWF_DecodeBitmapFill(&item, format, w, h, bytes, lengths[0], bytes + lengths[0], lengths[1],
                                 bytes + uint64_t(lengths[0]) + lengths[1], lengths[2], tables, tablesSize);
        }
    }
    if (!r.ok()) return Fail(*this, error, r.error());

    auto* t = new SWFTimeline;
    swfTimeline = t;
    t->kept = r.I32();
    t->frameCount = r.Count(5, "the frames run past the end of the record");
    t->minX = r.F32() * 0.05f;
    t->maxX = r.F32() * 0.05f;
    t->minY = r.F32() * 0.05f;
    t->maxY = r.F32() * 0.05f;
    const int32_t maskCount = r.I32();
    const int32_t recordWidth = r.I32(), recordHeight = r.I32();
    t->frames.resize(size_t(t->frameCount));
    for (SWFFrame& f : t->frames) {
        const int32_t objects = r.Count(25, "a frame's objects run past the end of the record");
        f.minX = r.F32() * 0.05f;
        f.maxX = r.F32() * 0.05f;
        f.minY = r.F32() * 0.05f;
        f.maxY = r.F32() * 0.05f;
        if (!r.ok()) break;
        f.objects.resize(size_t(objects));
        for (SWFDisplayObject& o : f.objects) {
            o.shown = r.I32();
            o.item = r.I32();
            o.depth = r.I32();
            o.clipDepth = r.I32();
            for (int ch : {2, 1, 0, 3}) o.multipliers[ch] = r.I32();
            for (int ch : {2, 1, 0, 3}) o.additions[ch] = r.I32();
            o.minX = r.F32() * 0.05f;
            o.maxX = r.F32() * 0.05f;
            o.minY = r.F32() * 0.05f;
            o.maxY = r.F32() * 0.05f;
            ReadMatrix(r, &o.matrix);
            // An object naming no item of the dictionary stays hidden.
            if (o.item < 0 || o.item >= swfItemCount) o.shown = 0;
        }
    }
    if (!r.ok()) return Fail(*this, error, r.error());
    if (maskCount < 0 ||
        !r.Need(uint64_t(std::max(maskCount, 0)), "the masks run past the end of the record"))
        return Fail(*this, error, r.ok() ? "the mask count is negative" : r.error());
    if (maskCount > 0) {
        width = recordWidth, height = recordHeight;
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_PRECISE;
    } else {
        width = TruncatedExtent(t->maxX), height = TruncatedExtent(t->maxY);
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_BOX;
    }
    if (!fromDataFile) {
        bboxMode = SPRITE_BBOX_AUTOMATIC;
        preload = 1;
        bboxLeft = t->minX, bboxRight = t->maxX, bboxTop = t->minY, bboxBottom = t->maxY;
        xOrigin = xo, yOrigin = yo;
    }
    ReadMasks(r, *this, maskCount);
    if (!r.ok()) return Fail(*this, error, r.error());
    MakeGradientTextures(*this);
    frameCount = t->frameCount;
    transparent = 1;
    cullRadius = CornerRadius(xo, yo, t->minX, t->maxX, t->minY, t->maxY, false);
    return true;
}

bool CSprite::LoadVectorShapes(const uint8_t* data, size_t size, int32_t xo, int32_t yo, int32_t version,
                               const char** error) {
    if (error) *error = nullptr;
    if (!data) return false;
    VectorSprite_Free(*this);
    WordReader r(data, size);
    int32_t frames = 1;
    if (version >= 4) {
        frames = r.Count(1, "the frame table runs past the end of the record");
        frameShapes = new int32_t[size_t(frames) + 1];
        for (int32_t i = 0; i < frames; ++i) frameShapes[i] = r.I32();
        shapeCount = r.Count(6, "the shapes run past the end of the record");
    } else {
        frameShapes = new int32_t[1]{0};
        shapeCount = 1;
    }
    if (!r.ok()) return Fail(*this, error, r.error());
    shapes = new VectorShape[size_t(shapeCount)];
    for (int32_t i = 0; i < shapeCount && r.ok(); ++i)
        ReadShape(r, ShapeContext{version, true, nullptr, 0}, &shapes[i]);
    const int32_t maskCount = r.I32();
    const int32_t recordWidth = r.I32(), recordHeight = r.I32();
    if (!r.ok()) return Fail(*this, error, r.error());
    if (maskCount < 0 ||
        !r.Need(uint64_t(std::max(maskCount, 0)), "the masks run past the end of the record"))
        return Fail(*this, error, r.ok() ? "the mask count is negative" : r.error());
    int32_t largestW = 0, largestH = 0, radius = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t i = 0; i < shapeCount; ++i) {
        const VectorShape& s = shapes[i];
        largestW = std::max(largestW, TruncatedExtent(s.maxX - s.minX));
        largestH = std::max(largestH, TruncatedExtent(s.maxY - s.minY));
        radius = std::max(radius, CornerRadius(xo, yo, s.minX, s.maxX, s.minY, s.maxY, true));
        minX = i ? std::min(minX, s.minX) : s.minX;
        maxX = i ? std::max(maxX, s.maxX) : s.maxX;
        minY = i ? std::min(minY, s.minY) : s.minY;
        maxY = i ? std::max(maxY, s.maxY) : s.maxY;
    }
    if (maskCount > 0) {
        width = recordWidth, height = recordHeight;
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_PRECISE;
    } else {
        width = largestW, height = largestH;
        if (!fromDataFile) collisionKind = SPRITE_COLLISION_BOX;
    }
    if (!fromDataFile) {
        bboxMode = SPRITE_BBOX_AUTOMATIC;
        preload = 1;
        bboxLeft = minX, bboxRight = maxX, bboxTop = minY, bboxBottom = maxY;
        xOrigin = xo, yOrigin = yo;
    }
    ReadMasks(r, *this, maskCount);
    if (!r.ok()) return Fail(*this, error, r.error());
    frameCount = frames;
    transparent = 1;
    cullRadius = radius;
    return true;
}

bool CSprite::LoadSWFFile(const char* path, int32_t xo, int32_t yo) {
    int32_t size = 0;
    uint8_t* bytes = ReadSaveFile(path, &size);
    if (!bytes) bytes = ReadBundleFile(path, &size);
    if (!bytes) return false;
    const bool loaded = LoadSWF(bytes, size_t(std::max(size, 0)), xo, yo);
    if (loaded) type = SPRITE_TYPE_SWF;
    MemMgr_Free(bytes);
    return loaded;
}
