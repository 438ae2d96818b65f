// The render-state manager: what reaches the device-state cache (a recording sink here) and when,
// the GPU state stack with its overflow and underflow, stage textures across pushes, pops and
// frees, the helpers and the state keys.
#include "gfx_fixture.h"

#include <functional>
#include <ostream>

#include "gfx/render_state.h"
#include "io/buffer.h"

namespace gfx_test {
namespace {

struct Applied {
    int stage; // -1 for a render state
    int n;
    uint32_t value;
    bool operator==(const Applied&) const = default;
};
std::vector<Applied>& Record() {
    static std::vector<Applied> applied;
    return applied;
}
const RenderStateSink kRecorder = {
    [](int n, uint32_t value) {
        Record().push_back({-1, n, value});
    },
    [](int stage, int n, uint32_t value) {
        Record().push_back({stage, n, value});
    },
};

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::ostream& operator<<(std::ostream& os, const Applied& a) {
    return os << "{" << a.stage << ", " << a.n << ", " << a.value << "}";
}

// Every state applied once, so that only later changes are dirty; console lines captured.
class RenderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderStateManager::ResetForTest();
        RenderStateManager::SetSink(&kRecorder);
        RenderStateManager::Reset();
        Record().clear();
        Console().clear();
        Console_SetOutputHook([](const char* text) { Console() += text; });
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        RenderStateManager::SetSink(nullptr);
        RenderStateManager::ResetForTest();
    }
    static std::string& Console() {
        static std::string text;
        return text;
    }
    static std::vector<Applied> Apply() {
        Record().clear();
        RenderStateManager::ApplyDirty();
        return Record();
    }
};

TEST_F(RenderStateTest, OnlyStatesThatDifferFromTheAppliedValueAreWrittenInIncreasingOrder) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<Applied> applied;
    } cases[] = {
        {"blendenable 0 then 1",
         [] {
             RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
             RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
         },
         {}},
        {"render states ascending, then sampler states by stage",
         [] {
             RenderStateManager::SetSamplerState(3, SS_ADDRESSU, 0);
             RenderStateManager::SetSamplerState(0, SS_MIPFILTER, 2);
             RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
             RenderStateManager::SetRenderState(RS_ZTESTENABLE, 1);
         },
         {{-1, 1, 1}, {-1, 13, 1}, {0, 4, 2}, {3, 2, 0}}},
        {"a state changed twice is written once with its last value",
         [] {
             RenderStateManager::SetRenderState(RS_ALPHAREF, 10);
             RenderStateManager::SetRenderState(RS_ALPHAREF, 20);
         },
         {{-1, 10, 20}}},
        {"a sampler state changed back is clean, the other stays dirty",
         [] {
             RenderStateManager::SetSamplerState(7, SS_MAXANISO, 4);
             RenderStateManager::SetSamplerState(7, SS_MAXANISO, 16);
             RenderStateManager::SetSamplerState(7, SS_MIPENABLE, 0);
         },
         {{7, 9, 0}}},
        {"out of range does nothing",
         [] {
             RenderStateManager::SetRenderState(38, 1);
             RenderStateManager::SetSamplerState(8, 0, 0);
             RenderStateManager::SetSamplerState(0, 10, 0);
         },
         {}},
    };
    for (Case& c : cases) {
        RenderStateManager::ResetForTest();
        RenderStateManager::Reset();
        c.change();
        EXPECT_EQ(RenderStateManager::AnyDirty(), !c.applied.empty()) << c.what;
        EXPECT_EQ(Apply(), c.applied) << c.what;
        EXPECT_FALSE(RenderStateManager::AnyDirty()) << c.what;
        EXPECT_EQ(Apply(), std::vector<Applied>{}) << c.what;
    }
    // A dirty sampler state alone raises bit 0 of the word the batch tests.
    RenderStateManager::SetSamplerState(5, SS_MIPBIAS, 1);
    EXPECT_EQ(RenderStateManager::AnyDirtyWord(), 1u);
}

TEST_F(RenderStateTest, InitRestoresTheDefaultsButKeepsTheAppliedBlendEquationsAndState0) {
    RenderStateManager::SetRenderState(RS_BLENDOP, 3);
    RenderStateManager::SetRenderState(0, 9);
    RenderStateManager::SetRenderState(RS_SRCBLEND, BLEND_ONE);
    RenderStateManager::SetRenderState(RS_BLENDOPALPHA, 4); // never applied
    Apply();
    RenderStateManager::SetRenderState(RS_BLENDOPALPHA, 2);
    RenderStateManager::Init();
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOP), 3u);
    EXPECT_EQ(RenderStateManager::GetRenderState(0), 9u);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_BLENDOPALPHA), 4u);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLEND), BLEND_SRCALPHA);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILREADMASK), 0xFFFFFFFFu);
    EXPECT_EQ(RenderStateManager::GetRenderStateFloat(RS_FOGEND), 1.0f);
    EXPECT_EQ(RenderStateManager::GetRenderState(3), 2u); // unused states keep their defaults
    EXPECT_EQ(RenderStateManager::GetRenderState(16), 1u);
    EXPECT_EQ(RenderStateManager::GetRenderState(23), 3u);
    EXPECT_EQ(__builtin_bit_cast(float, RenderStateManager::GetSamplerState(6, SS_MAXMIP)), 16.0f);
    EXPECT_EQ(RenderStateManager::GetSamplerState(6, SS_MIPENABLE), 2u);
    // Everything is dirty after Init: all 38 render and 80 sampler states are written.
    EXPECT_EQ(Apply().size(), 118u);
    EXPECT_EQ(RenderStateManager::GetRenderState(38), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(8, 0), 0u);
}

TEST_F(RenderStateTest, The32ndPushOverwritesTheLastEntryAndIsNeverRestored) {
    // Push k saves stencilref = k.
    for (uint32_t k = 1; k <= 32; ++k) {
        RenderStateManager::SetRenderState(RS_STENCILREF, k);
        RenderStateManager::PushStates();
        EXPECT_EQ(Console().find("GPU state stack has run out of space\n") != std::string::npos, k == 32)
            << k;
    }
    EXPECT_EQ(RenderStateManager::StackDepth(), 31);
    RenderStateManager::PushStates();
    EXPECT_EQ(CountOf(Console(), "GPU state stack has run out of space\n"), 2);
    EXPECT_EQ(RenderStateManager::PeekPrevState(RS_STENCILREF), 31u);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILREF), 31u);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILREF), 30u);
    EXPECT_EQ(RenderStateManager::StackDepth(), 29);
}

TEST_F(RenderStateTest, PopOnAnEmptyStackReportsAndRestoresEntry0) {
    RenderStateManager::SetRenderState(RS_STENCILREF, 5);
    RenderStateManager::SetSamplerState(2, SS_ADDRESSV, 0);
    RenderStateManager::PushStates();
    RenderStateManager::PopStates(false);
    EXPECT_EQ(Console(), "");
    RenderStateManager::SetRenderState(RS_STENCILREF, 7);
    RenderStateManager::SetSamplerState(2, SS_ADDRESSV, 1);
    EXPECT_EQ(RenderStateManager::PeekPrevState(RS_STENCILREF), 0u);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(Console(), "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n"
                         "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(RenderStateManager::StackDepth(), 0);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILREF), 5u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(2, SS_ADDRESSV), 0u);
    // Restored states count against the applied values like any other setting.
    EXPECT_EQ(Apply(), (std::vector<Applied>{{-1, 30, 5}, {2, 3, 0}}));
}

TEST_F(RenderStateTest, PopSetsOnlyTheStatesThatDifferSoARestoredAppliedValueIsClean) {
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    RenderStateManager::SetSamplerState(1, SS_MINFILTER, 0);
    RenderStateManager::PopStates(false);
    EXPECT_FALSE(RenderStateManager::AnyDirty());
    EXPECT_EQ(Apply(), std::vector<Applied>{});
    EXPECT_EQ(RenderStateManager::PeekPrevState(-1), 0u); // empty again: the message, then 0
}

TEST_F(RenderStateTest, BlendModesAndSamplerFilters) {
    struct Case {
        int mode;
        uint32_t source, destination;
    } cases[] = {
        {0, BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {1, BLEND_SRCALPHA, BLEND_ONE},
        {2, BLEND_SRCALPHA, BLEND_INVSRCCOLOR}, {3, BLEND_ZERO, BLEND_INVSRCCOLOR},
        {4, BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {-1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
    };
    for (const Case& c : cases) {
        RenderStateManager::SetBlendMode(c.mode);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLENDALPHA), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLEND), c.destination) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLENDALPHA), c.destination) << c.mode;
    }

    RenderStateManager::ResetSamplerStates(false);
    EXPECT_FALSE(GR_GetTextureInterpolation());
    std::vector<Applied> applied = Apply();
    ASSERT_EQ(applied.size(), 16u); // magfilter and minfilter of every stage, nothing else
    for (const Applied& a : applied) EXPECT_TRUE(a.stage >= 0 && a.n <= SS_MINFILTER && a.value == 0) << a;
    EXPECT_EQ(RenderStateManager::GetAppliedSamplerState(7, SS_MINFILTER), 0u);
    RenderStateManager::ResetSamplerStates(true);
    EXPECT_TRUE(GR_GetTextureInterpolation());
    EXPECT_EQ(RenderStateManager::GetAppliedSamplerState(7, SS_MINFILTER), 0u);
    EXPECT_EQ(RenderStateManager::GetSamplerState(7, SS_MINFILTER), 1u);
}

TEST_F(RenderStateTest, WriteRenderStatesWrites37WordsFromState1) {
    RenderStateManager::SetRenderState(0, 99);
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 1);
    RenderStateManager::SetRenderState(RS_BLENDOPALPHA, 4);
    IBuffer buffer(256, BUFFER_GROW, 1);
    EXPECT_EQ(RenderStateManager::WriteRenderStates(&buffer), 37);
    ASSERT_EQ(buffer.position, 148);
    std::vector<uint32_t> words(37);
    memcpy(words.data(), buffer.data, 148);
    for (int n = 1; n < 38; ++n) EXPECT_EQ(words[n - 1], RenderStateManager::GetRenderState(n)) << n;
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[36], 4u);
}

TEST(RenderStateKeys, KeysNameTheStatesBothWays) {
    struct Case {
        const char* key;
        int stage, n; // stage -1: render state; n -1: not a key
    } cases[] = {
        {"ztestenable", -1, 1},
        {"alphatestref", -1, 10},
        {"fogcolor", -1, 15},
        {"destblendalpha", -1, 35},
        {"magfilter0", 0, 0},
        {"mipmip5", 5, 5},
        {"maxmip7", 7, 6},
        {"mipenable3", 3, 9},
        {"minmip0", 0, -1},
        {"magfilter8", 0, -1},
        {"magfilter", 0, -1},
        {"ztestenable0", 0, -1},
        {"", 0, -1},
    };
    for (const Case& c : cases) {
        int stage = -2, n = -2;
        const bool found = RenderState_FindKey(c.key, &stage, &n);
        EXPECT_EQ(found, c.n >= 0) << c.key;
        if (!found) continue;
        EXPECT_EQ(stage, c.stage) << c.key;
        EXPECT_EQ(n, c.n) << c.key;
        const std::string name = stage < 0 ? RenderState_Key(n) : SamplerState_Key(n) + std::to_string(stage);
        EXPECT_EQ(name, c.key);
    }
    for (int n : {0, 2, 3, 14, 16, 19, 20, 21, 22, 23, 36, 37, 38})
        EXPECT_EQ(RenderState_Key(n), nullptr) << n;
    for (int n = 0; n < 38; ++n) EXPECT_EQ(RenderState_IsFloat(n), n == RS_FOGSTART || n == RS_FOGEND) << n;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(SamplerState_IsFloat(n), n >= SS_MIPMIP && n <= SS_MIPBIAS) << n;
}

// Stage textures across pushes, pops and frees, on the null device.
class RenderStateTextureTest : public GfxTest {
protected:
    void SetUp() override {
        RenderStateManager::ResetForTest();
        StartDisplay("null");
    }
    void TearDown() override {
        GfxTest::TearDown();
        RenderStateManager::ResetForTest();
    }
};

TEST_F(RenderStateTextureTest, PopWithTexturesRebindsTheSavedTexturesAndNeverAFreedOne) {
    GRTexture* kept = MakeTexture(1, 1, {kRed});
    auto make = [] {
        const uint32_t texel = kWhite;
        return GR_Texture_CreateFromPixels(&texel, 4, 1, 1, nullptr, TEXFMT_RGBA8, kTexCreateRawCopy);
    };
    GR_SetTexture(1, kept);
    RenderStateManager::PushStates();
    GR_SetTexture(1, nullptr);
    RenderStateManager::PopStates(true);
    EXPECT_EQ(RenderStateManager::GetTexture(1), kept);

    // Freed while saved in an entry below the depth.
    GRTexture* freed = make();
    GR_SetTexture(2, freed);
    RenderStateManager::PushStates();
    GR_Texture_Free(freed);
    EXPECT_EQ(RenderStateManager::GetTexture(2), nullptr);
    RenderStateManager::PopStates(true);
    EXPECT_EQ(RenderStateManager::GetTexture(1), kept);
    EXPECT_EQ(RenderStateManager::GetTexture(2), nullptr);

    // Freed while saved in entry 0 of an empty stack, which an underflowing pop restores.
    freed = make();
    GR_SetTexture(2, freed);
    RenderStateManager::PushStates();
    RenderStateManager::PopStates(false);
    ASSERT_EQ(RenderStateManager::StackDepth(), 0);
    GR_Texture_Free(freed);
    RenderStateManager::PopStates(true);
    EXPECT_EQ(RenderStateManager::GetTexture(1), kept);
    EXPECT_EQ(RenderStateManager::GetTexture(2), nullptr);
}

TEST(RenderStateDisplay, DeviceStartUpFiltersByTheInterpolationOptionWithMaxMip16) {
    for (uint32_t options : {0u, 0x8u}) {
        setenv("SKARROW_GPU", "null", 1);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 16, 16, options));
        for (int stage = 0; stage < 8; ++stage) {
            EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_MAGFILTER), options ? 1u : 0u);
            EXPECT_EQ(RenderStateManager::GetSamplerState(stage, SS_MINFILTER), options ? 1u : 0u);
            EXPECT_EQ(__builtin_bit_cast(float, RenderStateManager::GetSamplerState(stage, SS_MAXMIP)),
                      16.0f);
        }
        EXPECT_EQ(GR_GetTextureInterpolation(), options != 0);
        EXPECT_FALSE(RenderStateManager::AnyDirty());
        Display_Shutdown();
    }
}

} // namespace
} // namespace gfx_test
