// The frame's draw order in a running game: the draw events per view and in the GUI pass, the
// views' ports scaled onto the application surface, when the target is cleared, the application
// surface's life across frames, the unbalanced surface stack, and (on OpenGL drawn offscreen) the
// letterboxed copy of the application surface with the GUI pass on top of it.
#include <string>
#include <vector>

#include "draw/app_surface_state.h"
#include "draw/draw_entries.h"
#include "draw/room_draw_state.h"
#include "draw/surface_functions.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw/window_state.h"
#include "game_fixture.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "runtime/error_report.h"
#include "world/layers/layer_instances.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"

namespace {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Whether the notes say that the last colour clear was the window colour's.
bool g_NoteClears = false;

// Per draw event: the instance, the subtype, and for Draw view_current and the viewport.
void Note(BRObjectBase* self, int subtype) {
    int32_t v[4];
    GR_D3D_GetViewPort(v);
    std::string line = std::to_string(static_cast<CInstance*>(self)->id) + " " + std::to_string(subtype);
    if (subtype == 0)
        line += " view " + std::to_string(g_RoomDrawState.currentView) + " " + std::to_string(v[0]) + "," +
                std::to_string(v[1]) + "," + std::to_string(v[2]) + "," + std::to_string(v[3]);
    if (g_NoteClears && Graphics_LastClearColour() == g_Window.colour) line += " cleared";
    Log().push_back(line);
}

bool g_SetInGui = false;
int32_t g_GuiSurface = -1;

#define NOTE_EVENT(n)                                                                                        \
    TXL_EVENT(logger, Draw_##n) {                                                                            \
        TXL_ENTER_EVENT(logger, Draw_##n);                                                                   \
        Note(self, n);                                                                                       \
    }
NOTE_EVENT(72)
NOTE_EVENT(73)
NOTE_EVENT(74)
NOTE_EVENT(75)
NOTE_EVENT(76)
NOTE_EVENT(77)
TXL_EVENT(logger, Draw_0) {
    TXL_ENTER_EVENT(logger, Draw_0);
    Note(self, 0);
}
TXL_EVENT(logger, Draw_64) {
    TXL_ENTER_EVENT(logger, Draw_64);
    Note(self, 64);
    if (g_SetInGui) SurfaceSetTarget(g_GuiSurface, -1);
}

// The painter: a red rectangle in the room, a blue one in GUI coordinates.
TXL_EVENT(painter, Draw_0) {
    TXL_ENTER_EVENT(painter, Draw_0);
    DrawSetColour(0x0000FF);
    DrawRectangle(10, 10, 20, 20, 0);
}
TXL_EVENT(painter, Draw_64) {
    TXL_ENTER_EVENT(painter, Draw_64);
    DrawSetColour(0xFF0000);
    DrawRectangle(0, 0, 10, 10, 0);
}

// clang-format off
#define FRAME_FUNCTIONS(X) \
    X(txl_Object_logger_Draw_0) \
    X(txl_Object_logger_Draw_64) \
    X(txl_Object_logger_Draw_72) \
    X(txl_Object_logger_Draw_73) \
    X(txl_Object_logger_Draw_74) \
    X(txl_Object_logger_Draw_75) \
    X(txl_Object_logger_Draw_76) \
    X(txl_Object_logger_Draw_77) \
    X(txl_Object_painter_Draw_0) \
    X(txl_Object_painter_Draw_64)
// clang-format on
const CompiledFunctionEntry kRows[] = {FRAME_FUNCTIONS(TXL_ROW)};

class FrameDrawGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        RenderStateManager::ResetForTest();
        Log().clear();
        g_SetInGui = false;
        g_NoteClears = false;
    }
    // Notes of clears from here: the last colour clear becomes one that is not the window's.
    static void WatchClears(uint32_t windowColour) {
        g_Window.colour = windowColour;
        Graphics_Clear(0x11223344u, 1.0f, 0, kClearColour);
        g_NoteClears = true;
    }
    void TearDown() override {
        g_KeepAspect = false;
        GameTest::TearDown();
        setenv("SKARROW_GPU", "null", 1);
    }
    datafile::ObjectDef& Logger(datafile::DataFileWriter& w, bool preDraw = true) {
        datafile::ObjectDef& o = w.AddObject("obj_logger");
        for (int n : {0, 64, 72, 73, 74, 75, 77})
            o.On(datafile::kEventDraw, n, "txl_Object_logger_Draw_" + std::to_string(n));
        if (preDraw) o.On(datafile::kEventDraw, 76, "txl_Object_logger_Draw_76");
        return o;
    }
    static datafile::RoomDef& TwoViews(datafile::DataFileWriter& w) {
        datafile::RoomDef& r = w.AddRoom("rm_views");
        r.enableViews = true;
        r.views.resize(2);
        r.views[0].visible = r.views[1].visible = true;
        r.views[1].xport = 640, r.views[1].wport = 320;
        return r;
    }
    static RValue Num(double d) {
        RValue v{};
        RValue_InitReal(&v, d);
        return v;
    }
    static void ResizeApplicationSurface(int w, int h) {
        std::vector<RValue> args = {Num(GR_Surface_GetApplicationSurface()), Num(w), Num(h)};
        RValue result{};
        F_SurfaceResize(result, nullptr, nullptr, 3, args.data());
        EXPECT_EQ(result.val, 1);
    }
};

TEST_F(FrameDrawGame, EventsPerViewThenPostDrawThenTheGuiPass) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.Gen8().windowWidth = 960;
    Logger(w);
    TwoViews(w).Instance(0, 0, "obj_logger").id = 100001;
    w.Data().rooms[0]->Instance(0, 0, "obj_logger").id = 100002;
    Start(w);
    // The second instance on a screen-space UI layer: only the GUI pass's layer events reach it.
    RoomLayer* ui = Layer_CreateLayer(CurrentRoom, -100, "ui", LAYER_KIND_SCREEN_UI);
    ASSERT_NE(ui, nullptr);
    CInstance* second = Instance_FindById(100002);
    ASSERT_NE(second, nullptr);
    CurrentRoom->RemoveInstanceFromLayer(second);
    Layer_AddInstance(CurrentRoom, ui, second, 0);
    Frames(1);
    const std::vector<std::string> expected = {
        "100001 76",
        "100002 76",
        "100001 72",
        "100001 0 view 0 0,0,640,480",
        "100001 73",
        "100001 72",
        "100001 0 view 1 640,0,320,480",
        "100001 73",
        "100001 77",
        "100002 72",
        "100001 74",
        "100002 0 view 7 0,0,640,480", // view_current keeps the loop's last index until the cursor
        "100001 64",
        "100002 73",
        "100001 75",
    };
    EXPECT_EQ(Log(), expected);

    // Twice the surface: twice the ports.
    ResizeApplicationSurface(1920, 960);
    EXPECT_EQ(GR_Surface_GetWidth(GR_Surface_GetApplicationSurface()), 960) << "resized at the next frame";
    Log().clear();
    Frames(1);
    EXPECT_FLOAT_EQ(g_RoomDrawState.portScaleX, 2.0f);
    EXPECT_NE(std::find(Log().begin(), Log().end(), "100001 0 view 1 1280,0,640,960"), Log().end());

    // Views on, none visible: nothing drawn in the room.
    CurrentRoom->m_views[0].visible = CurrentRoom->m_views[1].visible = false;
    Log().clear();
    Frames(1);
    for (const std::string& line : Log()) EXPECT_NE(line.rfind("100001 0 view", 0), 0u) << line;
}

TEST_F(FrameDrawGame, TheClearComesBeforePreDrawOrAfterTheViews) {
    {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        Logger(w);
        w.AddRoom("rm").Instance(0, 0, "obj_logger").id = 100001;
        Start(w);
        WatchClears(0xFF123456u);
        Frames(1);
        EXPECT_EQ(Log().front(), "100001 76 cleared");
    }
}

TEST_F(FrameDrawGame, WithoutPreDrawTheClearWaitsForTheViews) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    Logger(w, false);
    w.AddRoom("rm").Instance(0, 0, "obj_logger").id = 100001;
    Start(w);
    WatchClears(0xFF654321u);
    Frames(1);
    EXPECT_NE(std::find(Log().begin(), Log().end(), "100001 0 view 0 0,0,640,480"), Log().end())
        << "not yet cleared while the room draws";
    EXPECT_NE(std::find(Log().begin(), Log().end(), "100001 77 cleared"), Log().end());
}

TEST_F(FrameDrawGame, TheApplicationSurfaceComesAndGoesAtFrameStarts) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    Logger(w);
    w.AddRoom("rm").Instance(0, 0, "obj_logger");
    Start(w);
    Frames(1);
    const int32_t first = GR_Surface_GetApplicationSurface();
    ASSERT_TRUE(GR_Surface_Exists(first));
    ResizeApplicationSurface(320, 200);
    Frames(1);
    EXPECT_EQ(GR_Surface_GetWidth(first), 320);
    AppSurface_Enable(false);
    EXPECT_TRUE(GR_Surface_Exists(first));
    Frames(1);
    EXPECT_FALSE(GR_Surface_Exists(first));
    EXPECT_EQ(GR_Surface_GetApplicationSurface(), kNoApplicationSurface);
    AppSurface_Enable(true);
    Frames(1);
    const int32_t again = GR_Surface_GetApplicationSurface();
    ASSERT_TRUE(GR_Surface_Exists(again));
    EXPECT_EQ(GR_Surface_GetWidth(again), 320) << "made again at the size it had when turned off";
    EXPECT_EQ(GR_Surface_GetHeight(again), 200);
}

TEST_F(FrameDrawGame, ASurfaceLeftSetInDrawGuiIsReportedEveryFrame) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    Logger(w);
    w.AddRoom("rm").Instance(0, 0, "obj_logger");
    Start(w);
    g_GuiSurface = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA8);
    g_SetInGui = true;
    std::string console;
    static std::string* sink;
    sink = &console;
    Console_SetOutputHook([](const char* text) { *sink += text; });
    Frames(2);
    Console_SetOutputHook(nullptr);
    g_SetInGui = false;
    size_t count = 0;
    for (size_t at = console.find("Unbalanced surface stack"); at != std::string::npos;
         at = console.find("Unbalanced surface stack", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << console;
    while (GR_Surface_StackCount() > 0) SurfaceResetTarget();
}

// A 640 x 360 room without views in a 640 x 480 window, the application surface 640 x 360 and
// keep-aspect on: bars of the window colour above and below, the room and the GUI inside.
TEST_F(FrameDrawGame, TheApplicationSurfaceIsLetterboxedAndTheGuiFollowsIt) {
    setenv("SKARROW_GPU", "gl", 1);
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddObject("obj_painter")
        .On(datafile::kEventDraw, 0, "txl_Object_painter_Draw_0")
        .On(datafile::kEventDraw, 64, "txl_Object_painter_Draw_64");
    datafile::RoomDef& r = w.AddRoom("rm");
    r.width = 640, r.height = 360;
    r.Instance(0, 0, "obj_painter");
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";
    g_KeepAspect = true;
    g_Window.colour = 0xFF00FF00u; // green
    Frames(1);
    ResizeApplicationSurface(640, 360);
    Frames(2);
    VertexBuilder_Flush();
    int32_t format = 0;
    uint8_t* block = GR_Screen_GrabRect(0, 0, 640, 480, &format);
    ASSERT_NE(block, nullptr);
    auto at = [&](int x, int y) {
        uint32_t p;
        memcpy(&p, block + 4 * (size_t(y) * 640 + x), 4);
        return p & 0xFFFFFFu;
    };
    for (int y : {0, 30, 59, 420, 479}) EXPECT_EQ(at(320, y), 0x00FF00u) << "bar row " << y;
    EXPECT_EQ(at(320, 60), 0u) << "the surface starts at row 60";
    EXPECT_EQ(at(15, 75), 0x0000FFu) << "room (15, 15)";
    EXPECT_EQ(at(15, 65), 0u);
    EXPECT_EQ(at(25, 75), 0u);
    EXPECT_EQ(at(5, 65), 0xFF0000u) << "GUI (5, 5)";
    EXPECT_EQ(at(5, 55), 0x00FF00u);
    MemMgr_Free(block);
}

} // namespace
