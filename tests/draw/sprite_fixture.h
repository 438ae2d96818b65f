// Sprites for the drawing tests: a 128 x 32 page holding four 32 x 32 frames side by side, entries
// for them, and images to build sprites from.
#pragma once

#include <climits>
#include <cmath>
#include <vector>

#include "draw_fixture.h"
#include "gfx/bitmap.h"
#include "gfx/matrix_set.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "world/instance.h"

namespace draw_test {

// A 32-bit image of width x height texels (row 0 on top).
inline TBitmap* MakeImage(int width, int height, const std::vector<uint32_t>& texels) {
    TBitmap* image = TBitmap_Create();
    image->SetFormat(BITMAP_32BIT);
    image->SetWidth(width);
    image->SetHeight(height);
    for (int row = 0; row < height; ++row) {
        uint8_t* at = nullptr;
        int32_t size = 0;
        image->Lock(row, &at, &size);
        memcpy(at, &texels[size_t(row) * width], size_t(width) * 4);
    }
    return image;
}

// An instance of no object (an index no game has). The collector frees it after the test, when
// the game loaded meanwhile may be gone, so it must point at none of a game's objects.
inline CInstance* LooseInstance(int32_t id, float x = 0, float y = 0) {
    return new CInstance(x, y, id, INT_MAX, false);
}

class SpriteTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay(Backend());
        if (IsSkipped()) return;
        std::vector<uint32_t> texels(128 * 32, 0xFFFFFFFFu);
        page_ = TexturePage_CreateFromPixels(128, 32, texels.data(), uint32_t(texels.size() * 4),
                                             TEXFMT_RGBA8, 0);
        for (int16_t f = 0; f < 4; ++f)
            entries_[f] = {int16_t(f * 32), 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(page_)};
    }
    // The device the sprites draw on: the recording null device unless a test reads pixels.
    virtual const char* Backend() const { return "null"; }
    void TearDown() override {
        Sprite_FreeAll();
        TexturePage_Unload(page_);
        g_SpriteCullOff = false;
        DrawTest::TearDown();
    }
    // A 4-frame 32 x 32 sprite on the entries with origin (16, 16).
    CSprite* FourFrames(const char* name = "spr_four") {
        CSprite* s = Sprite_Get(Sprite_AddNew(name));
        s->width = s->height = 32;
        s->xOrigin = s->yOrigin = 16;
        s->frameCount = 4;
        for (TPageEntry& e : entries_) s->frames.push_back(&e);
        s->ComputeCullRadius();
        return s;
    }
    // The frame a single drawn quad shows (from its left texture coordinate).
    static int FrameOf(const std::vector<Drawn>& drawn) {
        if (drawn.size() != 1 || drawn[0].vertices.empty()) return -1;
        return int(std::lround(drawn[0].vertices[0].u * 4.0f));
    }

    int32_t page_ = -1;
    TPageEntry entries_[4] = {};
};

} // namespace draw_test
