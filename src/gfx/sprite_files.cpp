// Sprites from images and files: strips of pixels, PNG, JPEG and GIF files, compressed ASTC and DDS
// images kept compressed, "data:" addresses, skeletons from ".json" files, image requests finished
// on the main thread, frames read back as images, and alpha taken from another sprite.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/base64.h"
#include "base/console.h"
#include "base/memory_manager.h"
#include "gfx/bitmap.h"
#include "gfx/bitmap32.h"
#include "gfx/image/dds.h"
#include "gfx/image/gif.h"
#include "gfx/image/image_common.h"
#include "gfx/image/jpeg.h"
#include "gfx/image/png.h"
#include "gfx/image_load_request.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite.h"
#include "gfx/sprite_hooks.h"
#include "gfx/sprite_internal.h"
#include "gfx/texture.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "io/file_read.h"
#include "runtime/error_report.h"

SpriteHooks g_SpriteHooks;

namespace {

constexpr uint32_t kAstcMagic = 0x5CA1AB13u;
constexpr size_t kAstcHeader = 16;
constexpr int32_t kAstcFormat = 17;
// Resolved names of asynchronous loads.
constexpr int32_t kPathCapacity = 1024;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t ReadU24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

bool EndsWithJson(const char* path) {
    const size_t length = strlen(path);
    if (length <= 5) return false;
    const char* tail = path + length - 5;
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ".json"[i]) return false;
    return true;
}

// Standard base64 and nothing else: the alphabet, then at most two '=' closing the text.
bool Base64Valid(const char* text) {
    size_t length = 0, padding = 0;
    for (const char* c = text; *c; ++c, ++length) {
        const bool alphabet = std::isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '/';
        if (*c == '=') {
            ++padding;
        } else if (!alphabet || padding > 0) {
            return false;
        }
    }
    if (padding > 2) return false;
    return padding > 0 ? length % 4 == 0 : length % 4 != 1;
}

// The bytes of a "data:" address (memory manager) -> null without ',' or for text that is not
// base64.
uint8_t* DecodeDataUri(const char* uri, int32_t* size) {
    const char* comma = strchr(uri, ',');
    if (!comma || !Base64Valid(comma + 1)) return nullptr;
    const int32_t length = Base64_DecodedLength(comma + 1);
    if (length <= 0) return nullptr;
    auto* bytes = static_cast<uint8_t*>(MemMgr_Alloc(size_t(length)));
    if (!bytes) return nullptr;
    *size = Base64_Decode(comma + 1, bytes, length, false);
    return bytes;
}

// Blocks of an image of compressed blocks, in 64 bits.
uint64_t BlockBytes(uint64_t width, uint64_t height, uint64_t depth, uint64_t bw, uint64_t bh, uint64_t bd) {
    return ((width + bw - 1) / bw) * ((height + bh - 1) / bh) * ((depth + bd - 1) / bd) * 16;
}

void OnFileRead(uint8_t* bytes, int32_t size, void* user) {
    Sprite_OnImageFileRead(bytes, size, static_cast<int32_t>(reinterpret_cast<intptr_t>(user)));
}

} // namespace

using namespace sprite_detail;

TBitmap* CSprite::GetFrameImage(int32_t frame) const {
    if (type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= frameCount || size_t(frame) >= bitmaps.size() ||
        !bitmaps[size_t(frame)])
        return nullptr;
    return bitmaps[size_t(frame)]->ToTBitmap();
}

SpriteBox CSprite::GetFrameBounds(int32_t frame) const {
    SpriteBox box{0, 0, 0, 0};
    if (frame < 0 || frame >= frameCount) return box;
    // LEAST(gfx): vector sprites give the bounds of their frames once they keep them.
    if (type != SPRITE_TYPE_BITMAP) return box;
    if (!frames.empty()) {
        if (size_t(frame) >= frames.size() || !frames[size_t(frame)]) return box;
        const TPageEntry& e = *frames[size_t(frame)];
        return {float(e.targetX), float(e.targetY), float(e.targetX + e.sourceWidth),
                float(e.targetY + e.sourceHeight)};
    }
    if (size_t(frame) < bitmaps.size() && bitmaps[size_t(frame)]) {
        CBitmap32::Bounds b{};
        bitmaps[size_t(frame)]->GetOpaqueBounds(&b);
        box = {b.left, b.top, b.right, b.bottom};
    }
    return box;
}

bool CSprite::LoadFromFile(const char* path, int32_t frames, int32_t kind, bool removeBackground,
                           bool smoothEdges, int32_t x, int32_t y, bool directCopy) {
    if (!path) return false;
    if (EndsWithJson(path)) {
        std::unique_ptr<CSkeletonSprite> data(CSkeletonSprite_LoadFromFile(path));
        if (data && data->IsValid()) {
            const char* keptName = name;
            const int32_t keptIndex = index;
            Clear();
            name = keptName;
            index = keptIndex;
            skeleton = data.release();
            frameCount = kSkeletonFrameCount;
            type = SPRITE_TYPE_SKELETON;
            MeasureSkeleton();
            return true;
        }
    }
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    if (strncmp(path, "data:", 5) == 0) {
        bytes = DecodeDataUri(path, &size);
    } else {
        bytes = SaveFileExists(path) ? ReadSaveFile(path, &size) : ReadBundleFile(path, &size);
    }
    if (!bytes) return false;
    const bool ok = LoadFromImageData(bytes, size_t(std::max(size, 0)), frames, kind, removeBackground,
                                      smoothEdges, x, y, directCopy);
    MemMgr_Free(bytes);
    return ok;
}

bool CSprite::LoadFromImageData(const uint8_t* b, size_t size, int32_t frames, int32_t kind,
                                bool removeBackground, bool smoothEdges, int32_t x, int32_t y,
                                bool directCopy) {
    if (!b || size < 4) return false;
    int32_t w = 0, h = 0;
    if (memcmp(b, "GIF8", 4) == 0 || memcmp(b, "\x89PNG", 4) == 0 ||
        (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)) {
        uint32_t* pixels = nullptr;
        const bool png = b[0] == 0x89;
        if (b[0] == 'G') {
            pixels = ReadGIF(b, size, &w, &h, false);
        } else if (png) {
            pixels = ReadPNG(b, size, false, &w, &h);
        } else {
            pixels = JPEG_Decode(b, size, &w, &h);
        }
        bool ok = false;
        if (pixels && w > 0 && h > 0)
            ok = LoadFromPixels(pixels, w, h, frames, kind, removeBackground, smoothEdges, x, y, directCopy);
        if (png) {
            ReadPNG_Release();
        } else {
            TextureBuffer_Free(pixels);
        }
        return ok;
    }
    if (ReadU32(b) == kAstcMagic) {
        // 16-byte header: block size in bytes 4 to 6, then width, height and depth as 24-bit words.
        if (size < kAstcHeader) return false;
        const uint32_t bw = b[4], bh = b[5], bd = b[6];
        const uint32_t aw = ReadU24(b + 7), ah = ReadU24(b + 10), ad = std::max(ReadU24(b + 13), 1u);
        if (bw == 0 || bh == 0 || bd == 0 || aw == 0 || ah == 0 || aw > uint32_t(kImageMaxSide) ||
            ah > uint32_t(kImageMaxSide) || size - kAstcHeader < BlockBytes(aw, ah, ad, bw, bh, bd) ||
            size > size_t(INT32_MAX))
            return false;
        const char* keptName = name;
        const int32_t keptIndex = index;
        Clear();
        name = keptName;
        index = keptIndex;
        frameCount = 1;
        width = int32_t(aw);
        height = int32_t(ah);
        bitmaps.push_back(CBitmap32::Compressed(width, height, b, static_cast<int32_t>(size)));
        collisionKind = kind;
        xOrigin = x;
        yOrigin = y;
        bboxMode = SPRITE_BBOX_AUTOMATIC;
        preload = 1;
        textureFormat = kAstcFormat;
        RebuildTextures(true, false);
        RebuildFrameRecords();
        bitmaps[0]->ForgetPixels();
        // No CPU pixels: the box is the whole frame and collisions use it.
        ComputeBoundingBox();
        bboxLeft = bboxTop = 0;
        bboxRight = float(width - 1);
        bboxBottom = float(height - 1);
        FreeMasks();
        return true;
    }
    if (memcmp(b, "DDS ", 4) == 0) return LoadFromDDS(b, size, kind, x, y);
    return false;
}

bool CSprite::LoadFromDDS(const uint8_t* b, size_t size, int32_t kind, int32_t x, int32_t y) {
    int32_t w = 0, h = 0, mips = 0, format = 0;
    if (!DDS_ParseHeader(b, size, &w, &h, &mips, &format) || w <= 0 || h <= 0 || w > kImageMaxSide ||
        h > kImageMaxSide)
        return false;
    const size_t header = memcmp(b + 84, "DX10", 4) == 0 ? 148 : 128;
    if (size <= header || size - header > size_t(INT32_MAX)) return false;
    // DXT5 and BC7 hold 16 bytes per 4 x 4 block of the top level.
    if (format != kDDSFormatCustom && size - header < BlockBytes(uint64_t(w), uint64_t(h), 1, 4, 4, 1))
        return false;
    const auto dataSize = static_cast<int32_t>(size - header);
    auto* data = static_cast<uint8_t*>(MemMgr_Alloc(size_t(dataSize)));
    if (!data) return false;
    memcpy(data, b + header, size_t(dataSize));
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    frameCount = 1;
    textureFormat = format;
    width = w;
    height = h;
    bitmaps.push_back(CBitmap32::Compressed(w, h, data, dataSize));
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    preload = 1;
    RebuildTextures(true, true);
    RebuildFrameRecords();
    bitmaps[0]->ForgetPixels();
    MemMgr_Free(data);
    ComputeBoundingBox();
    bboxLeft = bboxTop = 0;
    bboxRight = float(width - 1);
    bboxBottom = float(height - 1);
    FreeMasks();
    return true;
}

bool CSprite::LoadFromPixels(const uint32_t* pixels, int32_t w, int32_t h, int32_t frames, int32_t kind,
                             bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool directCopy) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_CreateFromPixels(pixels, w, h));
    if (!loader) return false;
    LoadStrip(*loader, removeBackground, smoothEdges, frames, directCopy);
    preload = 1;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    RebuildTextures(false, false);
    RebuildFrameRecords();
    ComputeBoundingBox();
    BuildPreciseMasks();
    return true;
}

void CSprite::LoadStrip(const IBitmapLoader& loader, bool removeBackground, bool smoothEdges, int32_t frames,
                        bool directCopy) {
    std::unique_ptr<IBitmap> frame(loader.GetFrame(0));
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    transparent = removeBackground ? 1 : 0;
    smooth = smoothEdges ? 1 : 0;
    frameCount = frames;
    auto* image = static_cast<TBitmap*>(frame.get());
    if (!image) {
        g_pDebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    if (frames <= 0) frames = 1;
    frameCount = frames;
    width = image->GetWidth() / frames;
    height = image->GetHeight();
    const CBitmap32 strip(*image, directCopy ? false : transparent != 0, directCopy ? false : smooth != 0,
                          directCopy);
    for (int32_t i = 0; i < frames; ++i) bitmaps.push_back(new CBitmap32(strip, i * width, 0, width, height));
}

bool CSprite::LoadAsync(const char* path, int32_t frames, int32_t x, int32_t y, bool prefetch,
                        bool fromBundle) {
    if (!path) return false;
    char resolved[kPathCapacity];
    const int32_t length = fromBundle ? ResolveReadPath(resolved, kPathCapacity, path)
                                      : ResolveSavePath(resolved, kPathCapacity, path);
    if (length < 0) return false;
    TextureLoadManager& manager = TheTextureLoadManager();
    ImageLoadRequest* request = ImageLoadRequest_Init(resolved, index, frames, x, y, prefetch);
    const int32_t id = request->id;
    if (EndsWithJson(path)) {
        // The skeleton's two files are read into the request and parsed by its steps.
        request->skeletonRequest = 1;
        manager.AddRequest(request);
        CSkeletonSprite* skeletonData = CSkeletonSprite_LoadFromFile(resolved, id);
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        request->skeleton = skeletonData;
        return true;
    }
    {
        std::lock_guard<Mutex> guard(TextureLoadMutex());
        manager.AddRequest(request);
        ++request->jobsInFlight;
    }
    if (fromBundle) {
        if (!ReadBundleFileAsync(path, OnFileRead, reinterpret_cast<void*>(intptr_t(id))))
            Sprite_OnImageFileRead(nullptr, 0, id);
    } else {
        int32_t size = 0;
        uint8_t* bytes = ReadSaveFile(path, &size);
        Sprite_OnImageFileRead(bytes, size, id);
    }
    return true;
}

bool CSprite::FinishAsyncLoad(ImageLoadRequest& r) {
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    if (r.skeletonRequest || r.skeleton) {
        if (!r.skeleton || !r.skeleton->IsValid()) return false;
        SkeletonLoad_MakePageTextures(r.id);
        skeleton = r.skeleton;
        r.skeleton = nullptr;
        frameCount = kSkeletonFrameCount;
        type = SPRITE_TYPE_SKELETON;
        MeasureSkeleton();
        return true;
    }
    if (!r.pixels || r.recordCount <= 0 || !r.records) return false;
    transparent = 0;
    smooth = 0;
    frameCount = r.recordCount;
    width = r.width / frameCount;
    height = r.height;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    preload = 1;
    collisionKind = SPRITE_COLLISION_BOX;
    xOrigin = r.xOrigin;
    yOrigin = r.yOrigin;
    // LEAST(gfx): the page is made from the decoded pixels; a page that decodes its file when
    // first drawn comes with the texture loader's own image sources.
    const uint64_t bytes = uint64_t(r.width) * uint64_t(r.height) * 4;
    const int32_t page =
        TexturePage_CreateFromPixels(r.width, r.height, r.pixels, uint32_t(bytes), TEXFMT_RGBA8, 0);
    if (page < 0) return false;
    textureIds.assign(1, page);
    if (r.prefetch) {
        if (const TexturePage* record = TexturePage_Find(page); record && record->texture)
            GR_Texture_Prefetch(record->texture);
    }
    TextureBuffer_Free(r.pixels);
    r.pixels = nullptr;
    frames.clear();
    for (int32_t i = 0; i < r.recordCount; ++i) {
        TPageEntry e = r.records[i];
        e.page = static_cast<int16_t>(page);
        frames.push_back(NewFrameRecord(e));
    }
    ComputeCullRadius();
    bboxLeft = r.bboxLeft;
    bboxTop = r.bboxTop;
    bboxRight = r.bboxRight;
    bboxBottom = r.bboxBottom;
    InvalidateInstanceMasksForSprite(index);
    return true;
}

void CSprite::SetAlphaFromSprite(CSprite& source) {
    if (source.frameCount <= 0) return;
    if (HasSharedFrames()) {
        ReportRuntimeError(
            "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    if (source.HasSharedFrames()) {
        ReportRuntimeError(
            "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    if (bitmaps.empty()) GenerateBitmaps();
    if (source.bitmaps.empty()) source.GenerateBitmaps();
    if (source.bitmaps.empty()) return;
    for (size_t i = 0; i < bitmaps.size() && int32_t(i) < frameCount; ++i) {
        const CBitmap32* mask = source.bitmaps[i % source.bitmaps.size()];
        if (bitmaps[i] && mask) bitmaps[i]->SetAlphaFromBitmap(*mask);
    }
    RebuildTextures(false, false);
    RebuildFrameRecords();
}
