// Sequence elements built in memory and drawn through the Draw walk's entry: the element's
// transform, the keyframe lookup of graphic tracks (recorded quads on the null device), clip masks
// through the stencil and nine-slice sprites on scaled nodes (OpenGL offscreen, read back).
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "draw/draw_clear.h"
#include "draw/sequence_element.h"
#include "draw_fixture.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/nine_slice.h"
#include "gfx/render_state.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "sequence/sequence.h"
#include "sequence/sequence_manager.h"
#include "world/layers/layer_records.h"

namespace draw_test {
namespace {

Matrix44 Scale(float x, float y) {
    Matrix44 m;
    Matrix_Identity(&m);
    m.m[0] = x, m.m[5] = y;
    return m;
}

// A 32 x 32 page whose texels name their own position (red x * 8, green y * 8, half blue so none
// is black), sprites made on
// its entries, and an empty sequence playing on an element of a fresh layer.
class SequenceElementTest : public DrawTest {
protected:
    void Start(const char* backend) {
        StartDisplay(backend);
        if (IsSkipped()) return;
        GR_Draw_Clear(0xFF000000u);
        for (int k : {SS_MAGFILTER, SS_MINFILTER, SS_MIPFILTER}) RenderStateManager::SetSamplerState(0, k, 0);
        std::vector<uint32_t> texels(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) texels[y * 32 + x] = Texel(x, y);
        page_ =
            TexturePage_CreateFromPixels(32, 32, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
        sequence_ = SequenceManager::CreateSequence();
        sequence_->m_length = 20;
        instance_ = SequenceManager::CreateInstance();
        instance_->m_sequence = sequence_->m_index;
        element_.instance = instance_->m_index;
    }
    void TearDown() override {
        SequenceManager::Clear();
        Sprite_FreeAll();
        if (page_ >= 0) TexturePage_Unload(page_);
        DrawTest::TearDown();
    }
    static uint32_t Texel(int x, int y) { return 0xFF800000u | uint32_t(y * 8) << 8 | uint32_t(x * 8); }

    // A sprite of one frame: the page's top-left width x height texels.
    int32_t AddSprite(int width, int height) {
        entries_.push_back(std::make_unique<TPageEntry>(
            TPageEntry{0, 0, int16_t(width), int16_t(height), 0, 0, int16_t(width), int16_t(height),
                       int16_t(width), int16_t(height), int16_t(page_)}));
        const int32_t index = Sprite_AddNew(("spr_" + std::to_string(entries_.size())).c_str());
        CSprite* sprite = Sprite_Get(index);
        sprite->width = width, sprite->height = height;
        sprite->frameCount = 1;
        sprite->frames.push_back(entries_.back().get());
        return index;
    }
    // A new top-level track of the sequence, or a new sub-track of a track.
    CSequenceBaseTrack* AddTrack(int32_t type) {
        return sequence_->AddTrack(std::make_unique<CSequenceBaseTrack>(type));
    }
    static CSequenceBaseTrack* AddSubTrack(CSequenceBaseTrack* owner, int32_t type) {
        return owner->AddTrack(std::make_unique<CSequenceBaseTrack>(type));
    }
    // A graphic key of the sprite.
    static void AddGraphicKey(CSequenceBaseTrack* track, int32_t sprite, float frame, float length,
                              bool stretch) {
        Keyframe* key = track->GetKeyframeStore()->AddKeyframe(frame, length, stretch);
        auto value = std::make_unique<CGraphicTrackKey>();
        value->m_spriteIndex = sprite;
        key->SetChannel(0, std::move(value));
    }
    // The next top-level node (the first one when there is none).
    TrackEvalNode* AddNode() {
        std::unique_ptr<TrackEvalNode>* end = &instance_->m_activeTracks;
        while (*end) end = &(*end)->m_nextNode;
        *end = std::make_unique<TrackEvalNode>();
        return end->get();
    }
    void Draw(float head) {
        instance_->m_headPosition = instance_->m_lastHeadPosition = head;
        Layer_DrawSequenceElement(&layer_, &element_);
        VertexBuilder_Flush();
    }
    // The lit pixels of the screen.
    static std::set<std::pair<int, int>> Lit() {
        const std::vector<uint32_t> screen = ReadScreen();
        std::set<std::pair<int, int>> lit;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (screen[size_t(y * kSize + x)] != 0xFF000000u) lit.insert({x, y});
        return lit;
    }

    int32_t page_ = -1;
    std::vector<std::unique_ptr<TPageEntry>> entries_;
    CSequence* sequence_ = nullptr;
    CSequenceInstance* instance_ = nullptr;
    RoomLayer layer_;
    LayerSequenceElement element_;
};

class SequenceElementNullTest : public SequenceElementTest {
protected:
    void SetUp() override { Start("null"); }
};

class SequenceElementPixelTest : public SequenceElementTest {
protected:
    void SetUp() override { Start("gl"); }
};

TEST_F(SequenceElementNullTest, GraphicKeysFollowTheLookupRules) {
    // Widths tell the sprites apart: keys lasting until the next at 0 (4 wide) and 10 (8 wide) on
    // one track, plain keys [0, 5) (12 wide) and [5, 20) (16 wide) on another.
    CSequenceBaseTrack* stretched = AddTrack(SEQUENCE_TRACK_GRAPHIC);
    AddGraphicKey(stretched, AddSprite(4, 4), 0, 1, true);
    AddGraphicKey(stretched, AddSprite(8, 4), 10, 1, true);
    CSequenceBaseTrack* plain = AddTrack(SEQUENCE_TRACK_GRAPHIC);
    AddGraphicKey(plain, AddSprite(12, 4), 0, 5, false);
    AddGraphicKey(plain, AddSprite(16, 4), 5, 15, false);
    AddNode();
    AddNode();
    struct Case {
        float head;
        float stretchedWidth, plainWidth; // 0: nothing drawn
    } cases[] = {
        {0, 4, 12},
        {9.5f, 4, 16},
        {10, 8, 16},
        {19.5f, 8, 16},
        // Exactly at the length: the plain key ends there and still shows; the stretched last key
        // never ends.
        {20, 8, 16},
        {21, 8, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Drawn> drawn = Capture([&] { Draw(c.head); });
        std::vector<float> widths;
        for (const Drawn& d : drawn)
            for (size_t q = 0; q + 6 <= d.vertices.size(); q += 6) {
                Drawn quad{
                    d.topology, d.stride, {d.vertices.begin() + long(q), d.vertices.begin() + long(q + 6)}};
                widths.push_back(quad.MaxX() - quad.MinX());
            }
        std::vector<float> expected;
        for (float w : {c.stretchedWidth, c.plainWidth})
            if (w > 0) expected.push_back(w);
        EXPECT_EQ(widths, expected) << "head " << c.head;
    }
}

TEST_F(SequenceElementNullTest, ANestedSequencePlaysFromItsKeyAtItsOwnSpeed) {
    // The parent's key at 10 shows a sequence whose keys [0, 5) and [5, 10) are 4 and 8 wide.
    CSequence* nested = SequenceManager::CreateSequence();
    nested->m_length = 10;
    auto graphic = std::make_unique<CSequenceBaseTrack>(SEQUENCE_TRACK_GRAPHIC);
    AddGraphicKey(graphic.get(), AddSprite(4, 4), 0, 5, false);
    AddGraphicKey(graphic.get(), AddSprite(8, 4), 5, 5, false);
    nested->AddTrack(std::move(graphic));
    CSequenceBaseTrack* track = AddTrack(SEQUENCE_TRACK_SEQUENCE);
    auto key = std::make_unique<CSequenceTrackKey>();
    key->m_sequence = nested->m_index;
    track->GetKeyframeStore()->AddKeyframe(10, 10, false)->SetChannel(0, std::move(key));
    AddNode()->AddChild();
    struct Case {
        float nestedSpeed, head;
        float width; // 0: nothing drawn
    } cases[] = {{30, 5, 0}, {30, 12, 4}, {30, 17, 8}, {60, 12, 4}, {60, 13, 8}};
    for (const Case& c : cases) {
        nested->m_playbackSpeed = c.nestedSpeed;
        const std::vector<Drawn> drawn = Capture([&] { Draw(c.head); });
        const float width = drawn.empty() ? 0 : drawn[0].MaxX() - drawn[0].MinX();
        EXPECT_EQ(width, c.width) << c.nestedSpeed << " " << c.head;
    }
}

TEST_F(SequenceElementNullTest, AClipMaskWithoutItsMaskDrawsNothingAndChangesNothing) {
    CSequenceBaseTrack* clip = AddTrack(SEQUENCE_TRACK_CLIP_MASK);
    CSequenceBaseTrack* subject = AddSubTrack(clip, SEQUENCE_TRACK_CLIP_MASK_SUBJECT);
    AddGraphicKey(AddSubTrack(subject, SEQUENCE_TRACK_GRAPHIC), AddSprite(8, 8), 0, 20, false);
    TrackEvalNode* node = AddNode();
    node->AddChild()->AddChild();
    uint32_t before[RenderStateManager::kRenderStates];
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
        before[n] = RenderStateManager::GetRenderState(n);
    const int depth = RenderStateManager::StackDepth();
    EXPECT_TRUE(Capture([&] { Draw(0); }).empty());
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
        EXPECT_EQ(RenderStateManager::GetRenderState(n), before[n]) << "state " << n;
    EXPECT_EQ(RenderStateManager::StackDepth(), depth);
    EXPECT_EQ(Sequence_ClipMaskLevel(), 0);
}

TEST_F(SequenceElementPixelTest, TheElementTurnsItsContentAboutTheSequenceOriginAtItsPosition) {
    AddGraphicKey(AddTrack(SEQUENCE_TRACK_GRAPHIC), AddSprite(12, 4), 0, 20, false);
    AddNode();
    element_.x = element_.y = 32;
    Draw(0);
    const std::set<std::pair<int, int>> unturned = Lit();
    ASSERT_EQ(unturned.size(), 48u);
    GR_Draw_Clear(0xFF000000u);
    element_.image_angle = 90;
    Draw(0);
    // Where the rotation takes the x axis says which way a quarter turn goes.
    Matrix44 r;
    Matrix_BuildRotationZ(&r, 90);
    float axis[4];
    Matrix_TransformPoint(r, 1, 0, 0, axis);
    std::set<std::pair<int, int>> expected;
    for (auto [x, y] : unturned) {
        const int dx = x - 32, dy = y - 32; // the pixel's top-left corner relative to the position
        expected.insert(axis[1] > 0 ? std::pair{32 - dy - 1, 32 + dx} : std::pair{32 + dy, 32 - dx - 1});
    }
    EXPECT_EQ(Lit(), expected);
}

TEST_F(SequenceElementPixelTest, ANestedClipMaskShowsItsSubjectInBothMasksAndClearsTheStencil) {
    // Outer mask: the left half; inner mask: the top half; inner subject: the whole target.
    const int32_t square = AddSprite(16, 16);
    CSequenceBaseTrack* outer = AddTrack(SEQUENCE_TRACK_CLIP_MASK);
    CSequenceBaseTrack* outerMask = AddSubTrack(outer, SEQUENCE_TRACK_CLIP_MASK_MASK);
    AddGraphicKey(AddSubTrack(outerMask, SEQUENCE_TRACK_GRAPHIC), square, 0, 20, false);
    CSequenceBaseTrack* outerSubject = AddSubTrack(outer, SEQUENCE_TRACK_CLIP_MASK_SUBJECT);
    CSequenceBaseTrack* inner = AddSubTrack(outerSubject, SEQUENCE_TRACK_CLIP_MASK);
    CSequenceBaseTrack* innerMask = AddSubTrack(inner, SEQUENCE_TRACK_CLIP_MASK_MASK);
    AddGraphicKey(AddSubTrack(innerMask, SEQUENCE_TRACK_GRAPHIC), square, 0, 20, false);
    CSequenceBaseTrack* innerSubject = AddSubTrack(inner, SEQUENCE_TRACK_CLIP_MASK_SUBJECT);
    AddGraphicKey(AddSubTrack(innerSubject, SEQUENCE_TRACK_GRAPHIC), square, 0, 20, false);

    TrackEvalNode* outerNode = AddNode();
    outerNode->AddChild()->AddChild()->m_values.matrix = Scale(2, 4);
    TrackEvalNode* innerNode = outerNode->AddChild()->AddChild();
    innerNode->AddChild()->AddChild()->m_values.matrix = Scale(4, 2);
    innerNode->AddChild()->AddChild()->m_values.matrix = Scale(4, 4);

    uint32_t before[RenderStateManager::kRenderStates];
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
        before[n] = RenderStateManager::GetRenderState(n);
    Draw(0);
    std::set<std::pair<int, int>> expected;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) expected.insert({x, y});
    EXPECT_EQ(Lit(), expected);
    for (int n = 0; n < RenderStateManager::kRenderStates; ++n)
        EXPECT_EQ(RenderStateManager::GetRenderState(n), before[n]) << "state " << n;
    EXPECT_EQ(Sequence_ClipMaskLevel(), 0);

    // Every stencil value is 0 again: a quad that passes only where the stencil equals 0 covers
    // the whole target.
    GR_Draw_Clear(0xFF000000u);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateManager::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateManager::SetRenderState(RS_STENCILREF, 0);
    RenderStateManager::SetRenderState(RS_STENCILPASS, 1);
    Sprite_Get(square)->Draw(0, 0, 0, 4, 4, 0, 0xFFFFFF, 1);
    VertexBuilder_Flush();
    EXPECT_EQ(Lit().size(), size_t(kSize * kSize));
    for (int n : {RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILREF, RS_STENCILPASS})
        RenderStateManager::SetRenderState(n, before[n]);
}

TEST_F(SequenceElementPixelTest, ANineSliceSpriteOnANodeScaledTwiceAcrossStretchesOnlyItsCentre) {
    const int32_t index = AddSprite(32, 32);
    auto* slices = new CNineSliceData;
    slices->left = slices->top = slices->right = slices->bottom = 8;
    slices->enabled = true;
    Sprite_Get(index)->SetNineSlice(slices);
    AddGraphicKey(AddTrack(SEQUENCE_TRACK_GRAPHIC), index, 0, 20, false);
    AddNode()->m_values.matrix = Scale(2, 1);
    Draw(0);
    // Borders of 8 frame pixels stay 8 screen pixels; the centre's 16 cover the other 48.
    auto sourceX = [](int p) {
        return p < 8 ? p : p >= 56 ? 24 + p - 56 : 8 + int((float(p) + 0.5f - 8) * 16 / 48);
    };
    const std::vector<uint32_t> screen = ReadScreen();
    int wrong = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t expected = y < 32 ? Texel(sourceX(x), y) : 0xFF000000u;
            if (screen[size_t(y * kSize + x)] != expected && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex
                              << screen[size_t(y * kSize + x)] << " for " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace draw_test
