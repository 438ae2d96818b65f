// The sprite record: clearing, copying, adding and merging frames, rebuilding from one bitmap.
#include "gfx/sprite.h"

#include <algorithm>

#include "gfx/bitmap.h"
#include "gfx/bitmap32.h"
#include "gfx/nine_slice.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite_hooks.h"
#include "gfx/sprite_internal.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"
#include "gfx/vector_sprite.h"
#include "runtime/error_report.h"

using namespace sprite_detail;

namespace {

// A frame bitmap of an image: the direct 32-bit copy, or the conversion that makes every pixel
// opaque, removing the background (and smoothing its edges) when asked.
CBitmap32* FrameBitmap(const TBitmap& image, bool removeBackground, bool smooth, bool directCopy) {
    if (directCopy) return new CBitmap32(image, false, false, true);
    return new CBitmap32(image, removeBackground, smooth, false);
}

} // namespace

CSprite::CSprite() {
    Clear();
}

CSprite::~CSprite() {
    Clear();
}

TPageEntry* CSprite::NewFrameRecord(const TPageEntry& from) {
    auto* record = new TPageEntry(from);
    TPageEntry_Register(record);
    ownedFrames_.push_back(record);
    ownedFrameCount = static_cast<int32_t>(ownedFrames_.size());
    ownsFrames = 1;
    return record;
}

void CSprite::AddOwnedFrame(const TPageEntry& record) {
    frames.push_back(NewFrameRecord(record));
}

void CSprite::AppendFramesOnOwnPages(const CSprite& source, float sx, float sy) {
    const size_t firstNew = textureIds.size();
    for (int32_t page : source.textureIds) textureIds.push_back(page >= 0 ? CopyPage(page) : -1);
    for (const TPageEntry* from : source.frames) {
        if (!from) {
            frames.push_back(nullptr);
            continue;
        }
        TPageEntry copy = *from;
        copy.targetX = static_cast<int16_t>(float(from->targetX) * sx);
        copy.targetWidth = static_cast<int16_t>(float(from->targetWidth) * sx);
        copy.targetY = static_cast<int16_t>(float(from->targetY) * sy);
        copy.targetHeight = static_cast<int16_t>(float(from->targetHeight) * sy);
        const auto at = std::find(source.textureIds.begin(), source.textureIds.end(), from->page);
        if (at != source.textureIds.end())
            copy.page = static_cast<int16_t>(textureIds[firstNew + size_t(at - source.textureIds.begin())]);
        frames.push_back(NewFrameRecord(copy));
    }
}

bool CSprite::HasSharedFrames() const {
    for (const TPageEntry* f : frames) {
        if (f && std::find(ownedFrames_.begin(), ownedFrames_.end(), f) == ownedFrames_.end()) return true;
    }
    return false;
}

void CSprite::FreeOwnedFrames() {
    if (ownedFrames_.empty()) return;
    // Records shared with the data file stay; the array goes only when every record was the sprite's.
    if (!HasSharedFrames()) {
        frames.clear();
    } else {
        for (TPageEntry*& f : frames) {
            if (std::find(ownedFrames_.begin(), ownedFrames_.end(), f) != ownedFrames_.end()) f = nullptr;
        }
    }
    for (TPageEntry* record : ownedFrames_) {
        TPageEntry_Unregister(record);
        delete record;
    }
    ownedFrames_.clear();
    ownedFrameCount = 0;
    ownsFrames = 0;
}

void CSprite::FreeBitmaps() {
    for (CBitmap32* b : bitmaps) delete b;
    bitmaps.clear();
}

void CSprite::Clear() {
    VectorSprite_Free(*this);
    delete skeleton;
    skeleton = nullptr;
    FreeOwnedFrames();
    FreeBitmaps();
    if (sequence && g_SpriteHooks.releaseSequence) g_SpriteHooks.releaseSequence(sequence);
    sequence = nullptr;
    sequenceOffset = 0;
    SetNineSlice(nullptr);
    FreeTextures();
    textureIds.clear();
    frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    xOrigin = yOrigin = 0;
    transparent = 1;
    smooth = 0;
    preload = 1;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    collisionKind = SPRITE_COLLISION_PRECISE;
    frames.clear();
    FreeMasks();
    name = nullptr;
    index = 0;
    type = SPRITE_TYPE_BITMAP;
}

void CSprite::Assign(const CSprite& source) {
    if (source.type != SPRITE_TYPE_BITMAP || &source == this) return;
    Clear();
    width = source.width;
    height = source.height;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    collisionKind = source.collisionKind;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;

    if (!source.frames.empty() && !source.ownsFrames) {
        // The data file's records are shared, never copied. A source that owns records of its own
        // (merged into a copy of a data-file sprite) is copied below: sharing would leave this
        // sprite pointing at records freed with the source.
        frames = source.frames;
    } else if (source.ownsFrames && source.bitmaps.empty()) {
        // Pages of their own, copied from the source's pages; records pointing at them.
        AppendFramesOnOwnPages(source, 1.0f, 1.0f);
    } else {
        for (const CBitmap32* b : source.bitmaps) bitmaps.push_back(b ? new CBitmap32(*b) : nullptr);
        RebuildTextures(false, false);
        if (source.frames.empty() || source.ownsFrames) RebuildFrameRecords();
    }
    BuildPreciseMasks();
    if (source.nineSlice) {
        auto* copy = new CNineSliceData;
        copy->CopySettings(*source.nineSlice);
        SetNineSlice(copy);
    }
}

void CSprite::AddFrameFromImage(const TBitmap& image, bool removeBackground, bool smoothEdges,
                                bool directCopy) {
    if (frameCount == 0) {
        width = image.GetWidth();
        height = image.GetHeight();
    }
    CBitmap32* bitmap = FrameBitmap(image, removeBackground, smoothEdges, directCopy);
    bitmaps.push_back(bitmap);
    FreeOwnedFrames();
    frameCount = static_cast<int32_t>(bitmaps.size());
    if (bitmap->GetWidth() != width || bitmap->GetHeight() != height) bitmap->Resize(width, height);
    textureIds.resize(size_t(frameCount), -1);
    textureIds.back() = MakeBitmapPage(*bitmap, preload != 0);
    RebuildFrameRecords();
    if (bboxMode != SPRITE_BBOX_AUTOMATIC) {
        ComputeBoundingBox();
    } else if (type == SPRITE_TYPE_BITMAP) {
        CBitmap32::Bounds b{};
        bitmap->GetOpaqueBounds(&b);
        bboxLeft = std::min(bboxLeft, b.left);
        bboxTop = std::min(bboxTop, b.top);
        bboxRight = std::max(bboxRight, b.right);
        bboxBottom = std::max(bboxBottom, b.bottom);
    }
    BuildPreciseMasks();
}

bool CSprite::Merge(const CSprite& sourceArg) {
    // A sprite merged into itself appends copies of the frames it had before.
    CSprite* self = nullptr;
    if (&sourceArg == this) {
        self = new CSprite;
        self->width = width;
        self->height = height;
        self->frameCount = frameCount;
        self->frames = frames;
        self->textureIds = textureIds;
        self->bitmaps = bitmaps;
        self->bboxLeft = bboxLeft, self->bboxTop = bboxTop;
        self->bboxRight = bboxRight, self->bboxBottom = bboxBottom;
    }
    const CSprite& source = self ? *self : sourceArg;
    const bool merged = MergeFrom(source);
    if (self) {
        // The stand-in only lent this sprite's frames, pages and bitmaps.
        self->frames.clear();
        self->textureIds.clear();
        self->bitmaps.clear();
        delete self;
    }
    return merged;
}

bool CSprite::MergeFrom(const CSprite& source) {
    if (frameCount == 0) {
        width = source.width;
        height = source.height;
    }
    if (fromDataFile) {
        ReportRuntimeError("sprite_merge() requires the destination sprite to have been either duplicated or "
                           "loaded dynamically");
        return false;
    }
    if (!bitmaps.empty()) {
        for (int32_t i = 0; i < source.frameCount; ++i) {
            const CBitmap32* own = size_t(i) < source.bitmaps.size() ? source.bitmaps[size_t(i)] : nullptr;
            CBitmap32* copy = own ? new CBitmap32(*own) : GenerateBitmapDataForFrame(source, i);
            if (!copy) copy = NewClearBitmap(width, height);
            if (copy->GetWidth() != width || copy->GetHeight() != height) copy->Resize(width, height);
            bitmaps.push_back(copy);
        }
        frameCount += source.frameCount;
        RebuildTextures(false, false);
        RebuildFrameRecords();
        ComputeBoundingBox();
    } else {
        // Texture-page frames: the source's records scaled to this sprite's size.
        const float sx = float(width) / float(source.width), sy = float(height) / float(source.height);
        AppendFramesOnOwnPages(source, sx, sy);
        frameCount += source.frameCount;
        bboxLeft = std::min(bboxLeft, source.bboxLeft * sx);
        bboxRight = std::max(bboxRight, source.bboxRight * sx);
        bboxTop = std::min(bboxTop, source.bboxTop * sy);
        bboxBottom = std::max(bboxBottom, source.bboxBottom * sy);
    }
    BuildPreciseMasks();
    return true;
}

void CSprite::LoadFromBitmap(const TBitmap& image, int32_t kind, bool isTransparent, bool smoothEdges,
                             bool preloadTextures, int32_t x, int32_t y, bool directCopy) {
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    frameCount = 1;
    width = image.GetWidth();
    height = image.GetHeight();
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    transparent = isTransparent ? 1 : 0;
    smooth = smoothEdges ? 1 : 0;
    preload = preloadTextures ? 1 : 0;
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    bitmaps.push_back(FrameBitmap(image, transparent != 0, smooth != 0, directCopy));
    RebuildTextures(false, false);
    RebuildFrameRecords();
    ComputeBoundingBox();
    BuildPreciseMasks();
}
