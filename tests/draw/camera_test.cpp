// Cameras without a game: the matrices built from a view rectangle, matrix stores and their
// inverses, applying a camera to the matrix set, the manager's table (slots, growth, lookups,
// destruction, room copies) and the camera table of saved games with its damaged forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw/camera_manager.h"
#include "draw_fixture.h"
#include "gfx/matrix_set.h"
#include "io/buffer.h"

namespace {

// The clip-space x and y of a room point through the camera as the renderer gets it.
void Project(const CCamera& camera, float x, float y, float out[2]) {
    Matrix44 flipped, viewProjection;
    camera.GetFlippedProjMat(&flipped);
    Matrix_Multiply(&viewProjection, camera.GetViewMat(), flipped);
    float p[4];
    Matrix_TransformPoint(viewProjection, x, y, 0, p);
    out[0] = p[0] / p[3];
    out[1] = p[1] / p[3];
}

bool SameMatrix(const Matrix44& a, const Matrix44& b) {
    return memcmp(a.m, b.m, sizeof a.m) == 0;
}

// --- matrices -------------------------------------------------------------------------------------

TEST(CameraMatrices, ARectangleFillsClipSpaceWithRoomYDownward) {
    CCamera camera;
    camera.BuildOrthoView(100, 50, 320, 180, 0);
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_TRUE(camera.Is2D());
    const struct {
        float x, y, clipX, clipY;
    } points[] = {{100, 50, -1, 1}, {420, 230, 1, -1}, {260, 140, 0, 0}, {420, 50, 1, 1}};
    for (const auto& p : points) {
        float clip[2];
        Project(camera, p.x, p.y, clip);
        EXPECT_NEAR(clip[0], p.clipX, 1e-5) << p.x << "," << p.y;
        EXPECT_NEAR(clip[1], p.clipY, 1e-5) << p.x << "," << p.y;
    }
    // The inverse view-projection's rows: the half-width and half-height vectors and the centre.
    const float* inv = camera.GetInvViewProjMat().m;
    EXPECT_NEAR(inv[0], 160, 1e-3);
    EXPECT_NEAR(inv[1], 0, 1e-3);
    EXPECT_NEAR(inv[4], 0, 1e-3);
    EXPECT_NEAR(inv[5], 90, 1e-3);
    EXPECT_NEAR(inv[12], 260, 1e-3);
    EXPECT_NEAR(inv[13], 140, 1e-3);
}

TEST(CameraMatrices, AnAngleTurnsTheViewAboutItsCentreAndStays2D) {
    CCamera camera;
    camera.BuildOrthoView(0, 0, 200, 200, 90);
    EXPECT_TRUE(camera.Is2D()) << "a turned look-at keeps view elements 2 and 6 at 0";
    // Turned a quarter about (100, 100): the up vector (sin -90, cos -90) is the room's -x, which
    // the flipped projection puts at the bottom; the room's -y is then the screen's left.
    float clip[2];
    Project(camera, 0, 100, clip);
    EXPECT_NEAR(clip[0], 0, 1e-5);
    EXPECT_NEAR(clip[1], -1, 1e-5);
    Project(camera, 100, 0, clip);
    EXPECT_NEAR(clip[0], -1, 1e-5);
    EXPECT_NEAR(clip[1], 0, 1e-5);
}

TEST(CameraMatrices, APerspectiveProjectionStaysPerspectiveThroughRebuilds) {
    CCamera camera;
    camera.BuildOrthoView(0, 0, 320, 240, 0);
    Matrix44 perspective;
    Matrix_BuildPerspective(&perspective, 1, -0.75f, 1, 32000);
    camera.SetProjMat(perspective);
    EXPECT_FALSE(camera.Is2D());
    camera.SetViewX(100);
    camera.MarkDirty();
    camera.RebuildMatrices();
    EXPECT_NE(camera.GetProjMat().m[CAMERA_PERSPECTIVE_ELEMENT], 0.0f);
    EXPECT_FLOAT_EQ(camera.GetViewMat().m[14], 320) << "the eye stands a view width in front";
    float clip[2];
    Project(camera, 260, 120, clip);
    EXPECT_NEAR(clip[0], 0, 1e-5);
    EXPECT_NEAR(clip[1], 0, 1e-5);
}

TEST(CameraMatrices, ASingularMatrixLeavesItsInverseAsTheMatrix) {
    CCamera camera;
    camera.BuildOrthoView(0, 0, 64, 64, 0);
    Matrix44 flat;
    Matrix_Identity(&flat);
    flat.m[10] = 0; // no depth: determinant 0
    camera.SetViewMat(flat);
    EXPECT_TRUE(SameMatrix(camera.GetInvViewMat(), flat));
    EXPECT_TRUE(SameMatrix(camera.GetInvViewProjMat(), camera.GetViewProjMat()));
    // CopyViewFrom takes the matrices and the rectangle only.
    CCamera copy;
    copy.SetSpeed(7, 7);
    copy.CopyViewFrom(camera);
    EXPECT_TRUE(SameMatrix(copy.GetViewMat(), flat));
    EXPECT_EQ(copy.GetViewWidth(), 64);
    EXPECT_EQ(copy.GetSpeedX(), 7);
}

class CameraApplyTest : public draw_test::DrawTest {};

TEST_F(CameraApplyTest, ApplyingRebuildsAndSetsTheViewAreaAndTheFlippedProjection) {
    StartDisplay("null");
    CCamera camera;
    camera.BuildOrthoView(100, 50, 320, 180, 0);
    camera.SetViewX(120);
    camera.MarkDirty();
    camera.Apply();
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_NEAR(g_ViewArea.x, 120, 1e-3);
    EXPECT_NEAR(g_ViewArea.y, 50, 1e-3);
    EXPECT_NEAR(g_ViewArea.width, 320, 1e-3);
    EXPECT_NEAR(g_ViewArea.height, 180, 1e-3);
    Matrix44 set, flipped;
    camera.GetFlippedProjMat(&flipped);
    GR_GetMatrix(MATRIX_PROJECTION, &set);
    EXPECT_TRUE(SameMatrix(set, flipped));
    GR_GetMatrix(MATRIX_VIEW, &set);
    EXPECT_TRUE(SameMatrix(set, camera.GetViewMat()));
    GR_ResetMatrices();
}

// --- the manager ------------------------------------------------------------------------------------

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override { g_CameraManager.Reset(); }
    void TearDown() override { g_CameraManager.Reset(); }
    static CCameraManager& M() { return g_CameraManager; }
};

TEST_F(CameraManagerTest, SlotsDoubleAndCamerasAfterTheDefinitionsKeepOutOfTheirSlots) {
    for (int32_t id = 0; id < 3; ++id) EXPECT_EQ(M().CreateCamera()->GetId(), id);
    EXPECT_EQ(M().Capacity(), 4);
    M().SetFirstFreeToLastHit(); // slots 0..2 belong to room definitions
    M().DestroyCamera(1);
    EXPECT_EQ(M().CreateCamera()->GetId(), 3) << "the search starts at the last definition camera";
    EXPECT_EQ(M().CreateCamera()->GetId(), 4);
    EXPECT_EQ(M().Capacity(), 8);
    EXPECT_EQ(M().GetCamera(1), nullptr);
    EXPECT_EQ(M().GetCamera(-1), nullptr);
    EXPECT_EQ(M().GetCamera(99), nullptr);
    M().DestroyCamera(-1);
    M().DestroyCamera(99);
    EXPECT_EQ(M().Count(), 4);
}

TEST_F(CameraManagerTest, PlacingAtASlotGrowsTheTableByItsRules) {
    struct Case {
        int32_t slot, capacityAfter;
        bool placed;
    };
    // From capacity 1: twice the capacity, or the slot + 16 from twice the capacity up.
    const Case cases[] = {{0, 1, true},  {1, 2, true},    {3, 4, true},
                          {9, 25, true}, {-5, 25, false}, {-1, 25, true}};
    for (const Case& c : cases) {
        auto* camera = new CCamera();
        EXPECT_EQ(M().AddCameraAt(camera, c.slot), c.placed) << c.slot;
        EXPECT_EQ(M().Capacity(), c.capacityAfter) << c.slot;
    }
    EXPECT_EQ(M().Count(), 5);
    EXPECT_NE(M().GetCamera(2), nullptr) << "slot -1 takes the first free slot";
    // A camera already at the slot goes first, and with it the active camera.
    M().SetActiveCamera(9);
    M().AddCameraAt(new CCamera(), 9);
    EXPECT_EQ(M().GetActiveCamera(), nullptr);
    EXPECT_EQ(M().Count(), 5);
}

TEST_F(CameraManagerTest, DestroyingClearsTheActiveAndFallbackCameras) {
    CCamera* fallback = M().GetFallbackCamera();
    EXPECT_EQ(M().GetFallbackCamera(), fallback);
    M().SetActiveCamera(fallback->GetId());
    EXPECT_EQ(M().GetActiveCamera(), fallback);
    M().DestroyCamera(fallback->GetId());
    EXPECT_EQ(M().GetActiveCamera(), nullptr);
    EXPECT_EQ(M().Count(), 0);
    EXPECT_NE(M().GetFallbackCamera(), nullptr) << "made again on request";
    EXPECT_EQ(M().Count(), 1);
}

TEST_F(CameraManagerTest, RoomCopiesTakeEverythingAndRoomEndDestroysTheUnkeptOnes) {
    CCamera* definition = M().CreateCamera();
    definition->BuildOrthoView(1, 2, 30, 40, 5);
    definition->SetSpeed(-1, 3);
    definition->SetBorder(6, 7);
    definition->SetTarget(4);
    RValue script;
    RValue_InitReal(&script, 12);
    definition->SetEndScript(&script);
    M().SetFirstFreeToLastHit();

    CCamera* kept = M().CloneCamera(definition->GetId());
    CCamera* dropped = M().CloneCamera(definition->GetId());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(M().CloneCamera(77), nullptr);
    EXPECT_TRUE(kept->IsRoomCopy());
    EXPECT_FALSE(kept->IsDirty());
    EXPECT_EQ(kept->GetViewHeight(), 40);
    EXPECT_EQ(kept->GetViewAngle(), 5);
    EXPECT_EQ(kept->GetSpeedY(), 3);
    EXPECT_EQ(kept->GetBorderX(), 6);
    EXPECT_EQ(kept->GetTarget(), 4);
    EXPECT_EQ(kept->GetEndScript().val, 12);
    EXPECT_TRUE(SameMatrix(kept->GetInvViewProjMat(), definition->GetInvViewProjMat()));

    kept->SetPersistentRoom(true);
    const int32_t keptId = kept->GetId(), droppedId = dropped->GetId();
    M().RoomEnd();
    EXPECT_NE(M().GetCamera(keptId), nullptr);
    EXPECT_EQ(M().GetCamera(droppedId), nullptr);
    EXPECT_NE(M().GetCamera(definition->GetId()), nullptr) << "not a room copy";
}

// --- saved tables -----------------------------------------------------------------------------------

class CameraStateTest : public CameraManagerTest {
protected:
    // Cameras 0, 2 and 3 with settings of their own; slot 1 empty.
    void MakeCameras() {
        for (int32_t id = 0; id < 4; ++id) {
            CCamera* camera = M().CreateCamera();
            camera->BuildOrthoView(10.0f * id, 5, 320, 180, 15.0f * id);
            camera->SetSpeed(id, -1);
            camera->SetBorder(32, 16.5f);
            camera->SetTarget(100000 + id);
            RValue script;
            RValue_InitReal(&script, id);
            camera->SetUpdateScript(&script);
        }
        M().DestroyCamera(1);
        M().GetCamera(3)->SetViewX(99);
        M().GetCamera(3)->MarkDirty();
    }
    std::vector<uint8_t> Saved() {
        Buffer_Standard buffer(16, BUFFER_GROW, 1);
        EXPECT_TRUE(M().WriteState(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }
    // Reads the bytes as a saved table -> the error ("" when read).
    std::string Read(const std::vector<uint8_t>& bytes) {
        Buffer_Standard buffer(static_cast<int>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) memcpy(buffer.data, bytes.data(), bytes.size());
        std::string error;
        const bool read = M().ReadState(&buffer, &error);
        EXPECT_EQ(read, error.empty()) << error;
        return error;
    }
};

TEST_F(CameraStateTest, AWrittenTableReadsBackAtItsIdsAndOnlyItsCamerasRemain) {
    MakeCameras();
    const std::vector<uint8_t> saved = Saved();
    const CCamera* c3 = M().GetCamera(3);
    const Matrix44 view3 = c3->GetViewMat();
    const float x3 = c3->GetViewX();
    // A larger table by the time the game is loaded.
    for (int i = 0; i < 12; ++i) M().CreateCamera();
    ASSERT_EQ(M().Capacity(), 16);

    EXPECT_EQ(Read(saved), "");
    EXPECT_EQ(M().Count(), 3);
    EXPECT_EQ(M().GetCamera(1), nullptr);
    EXPECT_EQ(M().GetCamera(4), nullptr);
    for (int32_t id : {0, 2, 3}) {
        SCOPED_TRACE(id);
        const CCamera* camera = M().GetCamera(id);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetViewAngle(), 15.0f * id);
        EXPECT_EQ(camera->GetSpeedX(), id);
        EXPECT_EQ(camera->GetSpeedY(), -1);
        EXPECT_EQ(camera->GetBorderY(), 16.5f);
        EXPECT_EQ(camera->GetTarget(), 100000 + id);
        EXPECT_EQ(camera->GetUpdateScript().val, id);
        EXPECT_EQ(camera->GetBeginScript().val, -1);
        EXPECT_FALSE(camera->IsRoomCopy());
    }
    // The dirty camera comes back dirty with its old matrices, and rebuilds from its rectangle.
    const CCamera* read3 = M().GetCamera(3);
    EXPECT_TRUE(read3->IsDirty());
    EXPECT_EQ(read3->GetViewX(), x3);
    EXPECT_TRUE(SameMatrix(read3->GetViewMat(), view3));
    // Written again, the table is the same bytes but for its capacity (the table kept 16 slots).
    std::vector<uint8_t> again = Saved();
    EXPECT_EQ(again.size(), saved.size() + 12 * 4);
}

TEST_F(CameraStateTest, ADamagedTableIsRefusedAndChangesNothing) {
    MakeCameras();
    const std::vector<uint8_t> saved = Saved();
    // Layout (alignment 1): s32 slots at 0, slot 0's mark at 4, its id at 8.
    auto patched = [&](size_t at, int32_t v) {
        std::vector<uint8_t> bytes = saved;
        memcpy(&bytes[at], &v, 4);
        return bytes;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    const Case cases[] = {
        {patched(0, -3), "the camera table's slot count -3 is negative"},
        {patched(0, 100000), "the camera table lists 100000 slots but the buffer holds room for"},
        {patched(4, 2), "camera slot 0 has the presence mark 2"},
        {patched(8, 4), "the camera of slot 0 has the id 4, outside the table's 4 slots"},
        {patched(8, -2), "the camera of slot 0 has the id -2, outside the table's 4 slots"},
        {std::vector<uint8_t>(saved.begin(), saved.begin() + 100),
         "the camera table ends inside the camera of slot 0"},
        {std::vector<uint8_t>(saved.begin(), saved.end() - 500),
         "the camera table ends inside the camera of slot 2"},
        {{}, "the camera table ends before its slot count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const CCamera* first = M().GetCamera(0);
        EXPECT_EQ(Read(c.bytes).rfind(c.error, 0), 0u);
        EXPECT_EQ(M().GetCamera(0), first) << "the cameras stay as they were";
        EXPECT_EQ(M().Count(), 3);
        EXPECT_EQ(M().Capacity(), 4);
    }
}

} // namespace
