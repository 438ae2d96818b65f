// The layer animation step: layers scroll by their speeds; backgrounds, sprite elements and
// tilemaps advance at the game speed and wrap once; the walk of a room layer ends at its first
// deactivated instance; and a running game takes the step before Begin Step.
#include <gmock/gmock.h>

#include "gfx/background.h"
#include "gfx/sprite.h"
#include "layer_fixture.h"
#include "world/frame_timing.h"
#include "world/skeleton_sprite_fixture.h"

namespace {

class LayerUpdateTest : public LayerTest {
protected:
    void TearDown() override {
        Sprite_FreeAll();
        Background_FreeAll();
        LayerTest::TearDown();
    }
    static int32_t SpriteOf(int32_t frames, float speed = 1, int32_t speedType = SPRITE_SPEED_PER_FRAME,
                            int32_t type = SPRITE_TYPE_BITMAP) {
        const int32_t index = Sprite_AddNew(nullptr);
        CSprite* s = Sprite_Get(index);
        s->frameCount = frames;
        s->playbackSpeed = speed;
        s->playbackSpeedType = speedType;
        s->type = type;
        return index;
    }
    LayerBackground* Background(RoomLayer* layer, int32_t sprite, float index, float speed,
                                int32_t speedType) {
        auto* e = Add<LayerBackgroundElement>(layer);
        e->background = new LayerBackground{};
        e->background->sprite_index = sprite;
        e->background->image_index = index;
        e->background->image_speed = speed;
        e->background->speed_type = speedType;
        return e->background;
    }
    RoomLayer* NewLayer(int32_t depth = 0) {
        return Layer_CreateLayer(room_, depth, nullptr, LAYER_KIND_ROOM);
    }
};

TEST_F(LayerUpdateTest, BackgroundsAdvanceAndWrapOnce) {
    RoomLayer* layer = NewLayer();
    const int32_t four = SpriteOf(4);
    struct Case {
        float index, speed;
        int32_t speedType;
        double fps;
        float expected;
    };
    const Case cases[] = {
        {0, 0.5f, 0, 60, 1.0f / 120}, // frames per second: divided by the game speed
        {3.8f, 0.5f, 1, 60, 0.3f},    // frames per step, past the end: one frame count back
        {0.2f, -1, 1, 60, 3.2f},      // below 0: one frame count on
        {1, 9, 1, 60, 6},             // a wrap happens once a step: the index stays out of range
        {1, 0.5f, 0, 0, 1},           // a game speed of 0: per-second speeds stay
        {1, 0.5f, 1, 0, 1.5f},        // per-step speeds do not depend on it
    };
    for (const Case& k : cases) {
        LayerBackground* b = Background(layer, four, k.index, k.speed, k.speedType);
        room_->UpdateLayers(k.fps);
        EXPECT_NEAR(b->image_index, k.expected, 1e-5) << k.index << " " << k.speed << " " << k.fps;
        b->image_speed = 0; // later cases leave it still
    }
    // No sprite: no frames to wrap at.
    LayerBackground* none = Background(layer, -1, 2, 1, 1);
    room_->UpdateLayers(60);
    EXPECT_FLOAT_EQ(none->image_index, 3);
}

TEST_F(LayerUpdateTest, SpriteElementsFollowTheirSpritesPlayback) {
    RoomLayer* layer = NewLayer();
    struct Case {
        int32_t frames;
        float playback;
        int32_t playbackType;
        float index, imageSpeed;
        double fps;
        float expected;
    };
    const Case cases[] = {
        {4, 1, SPRITE_SPEED_PER_FRAME, 3.5f, 1, 60, 0.5f}, // per step, wrapped once
        {4, 2, SPRITE_SPEED_PER_FRAME, 1, 0.5f, 60, 2},    // the element's speed scales it
        {4, 30, SPRITE_SPEED_PER_SECOND, 1, 1, 60, 1.5f},  // per second: divided by the game speed
        {4, 30, SPRITE_SPEED_PER_SECOND, 0.25f, -1, 60, 3.75f},
        {4, 30, SPRITE_SPEED_PER_SECOND, 1, 1, 0, 1}, // a game speed of 0: nothing advances
    };
    for (const Case& k : cases) {
        auto* e = Add<LayerSpriteElement>(layer);
        e->sprite_index = SpriteOf(k.frames, k.playback, k.playbackType);
        e->image_index = k.index;
        e->image_speed = k.imageSpeed;
        room_->UpdateLayers(k.fps);
        EXPECT_NEAR(e->image_index, k.expected, 1e-5) << k.playback << " " << k.fps;
        e->image_speed = 0;
    }
    auto* missing = Add<LayerSpriteElement>(layer);
    missing->sprite_index = 99;
    missing->image_index = 2;
    room_->UpdateLayers(60);
    EXPECT_FLOAT_EQ(missing->image_index, 2) << "no sprite: the element stays";

    // A skeleton sprite wraps at its default animation's length (0.05 s: 3 frames at 60 per second).
    auto* skeleton = Add<LayerSpriteElement>(layer);
    skeleton->sprite_index = SpriteOf(3, 60, SPRITE_SPEED_PER_SECOND, SPRITE_TYPE_SKELETON);
    GiveSkeleton(skeleton->sprite_index, BoxSkeleton(0, 0, 1, 1, 0.05f), 60);
    skeleton->image_index = 2.5f;
    EXPECT_EQ(Sprite_GetFrameCount(skeleton->sprite_index), 3);
    EXPECT_EQ(Sprite_GetFrameCount(SpriteOf(0, 1, SPRITE_SPEED_PER_FRAME, SPRITE_TYPE_SKELETON)), 1);
    EXPECT_EQ(Sprite_GetFrameCount(-1), 0);
    room_->UpdateLayers(60);
    EXPECT_FLOAT_EQ(skeleton->image_index, 0.5f);
}

TEST_F(LayerUpdateTest, TilemapsAnimateByTheirTilesetsFrameLength) {
    RoomLayer* layer = NewLayer();
    const int32_t tiles = Background_Add();
    Background_Get(tiles)->framesPerTile = 4;
    Background_Get(tiles)->frameTime = 100000; // 10 frames a second
    const int32_t broken = Background_Add();
    Background_Get(broken)->framesPerTile = 4; // no frame length
    auto* map = Add<TilemapElement>(layer);
    map->tileset_index = tiles;
    auto* still = Add<TilemapElement>(layer);
    still->tileset_index = broken;
    auto* none = Add<TilemapElement>(layer);
    none->tileset_index = 7;

    std::vector<float> frames;
    for (int step = 0; step < 13; ++step) {
        room_->UpdateLayers(30);
        frames.push_back(map->animationFrame);
    }
    EXPECT_NEAR(frames[0], 1.0 / 3, 1e-5);
    EXPECT_NEAR(frames[2], 1, 1e-5);
    EXPECT_NEAR(frames[10], 11.0 / 3, 1e-4);
    EXPECT_NEAR(frames[12], 1.0 / 3, 1e-4) << "13 steps of a third wrap at 4";
    for (float f : frames) EXPECT_LT(f, 4);
    EXPECT_EQ(still->animationFrame, 0) << "no frame length: no infinite or NaN frame";
    EXPECT_EQ(none->animationFrame, 0);

    const float before = map->animationFrame;
    room_->UpdateLayers(0);
    EXPECT_EQ(map->animationFrame, before) << "a game speed of 0: no advance";
}

TEST_F(LayerUpdateTest, LayersScrollEvenWhenTheirWalkEndsAtADeactivatedInstance) {
    CInstance* instance = Spawn(100);
    RoomLayer* layer = LayerOf(instance); // the automatic layer of its depth
    ASSERT_NE(layer, nullptr);
    layer->hspeed = 2;
    layer->vspeed = -0.5f;
    instance->Deactivate();
    Runner_ApplyDeferredChanges(); // its element goes after every other element of the layer
    LayerBackground* b = Background(layer, SpriteOf(8), 0, 1, 1);
    ASSERT_EQ(layer->last->Type(), LAYER_ELEMENT_INSTANCE);

    for (int step = 1; step <= 3; ++step) {
        room_->UpdateLayers(60);
        EXPECT_FLOAT_EQ(layer->xoffset, 2.0f * step);
        EXPECT_FLOAT_EQ(layer->yoffset, -0.5f * step);
        EXPECT_FLOAT_EQ(b->image_index, static_cast<float>(step));
    }

    // An element after the deactivated instance's is not reached (nothing is put there in play).
    auto* late = ElementPool::Take<LayerSpriteElement>();
    late->sprite_index = SpriteOf(8);
    Layer_InsertElement(room_, layer, late, true);
    ASSERT_EQ(layer->last, late);
    room_->UpdateLayers(60);
    EXPECT_EQ(late->image_index, 0);
}

TEST_F(LayerUpdateTest, TheStepUsesTheGameSpeed) {
    RoomLayer* layer = NewLayer();
    LayerBackground* b = Background(layer, SpriteOf(100), 0, 30, 0);
    Timing_SetFPS(60);
    room_->UpdateLayers();
    EXPECT_FLOAT_EQ(b->image_index, 0.5f);
    Timing_SetFPS(0);
}

} // namespace
