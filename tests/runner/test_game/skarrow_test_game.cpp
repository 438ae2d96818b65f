// skarrow_test_game: the runner with a tiny compiled table of its own, so a written data file can
// be run end to end as a subprocess. Its global script prints a line; the counter's Step counts
// the frames, prints each count and ends the game after SKARROW_TEST_GAME_FRAMES of them;
// scr_crash faults; obj_changer reports its window and may change the game (test_game_code.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "io/game_change.h"
#include "platform/window/window.h"
#include "runner/window/main_window.h"

#include "base/console.h"
#include "runner/host.h"
#include "runner/room_change.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/txl/txl.h"
#include "test_game_code.h"

namespace {

TXL_VAR(frames);

// function scr_hello() { show the greeting }
TXL_SCRIPT(scr_hello) {
    TXL_ENTER(scr_hello);
    g_pErrorConsole->Output("hello from the test game\n");
    return result;
}

TXL_EVENT(obj_counter, Create_0) {
    TXL_ENTER_EVENT(obj_counter, Create_0);
    c.Self(v_frames) = 0;
}

TXL_EVENT(obj_counter, Step_0) {
    TXL_ENTER_EVENT(obj_counter, Step_0);
    c.Self(v_frames) += 1;
    const int frame = static_cast<int>(c.Self(v_frames).Get().Real());
    g_pErrorConsole->Output("frame %d\n", frame);
    if (frame >= SKARROW_TEST_GAME_FRAMES) g_RoomChangeCode = ROOM_CHANGE_END_GAME;
}

// function scr_crash() { a write through a bad pointer }
TXL_SCRIPT(scr_crash) {
    TXL_ENTER(scr_crash);
    g_pErrorConsole->Output("scr_crash faults now\n"); // its frame is on the list while it faults
    volatile uintptr_t address = 16; // read at run time: the compiler sees no constant bad pointer
    *reinterpret_cast<volatile int*>(address) = 1;
    return result;
}

TXL_EVENT(obj_changer, Step_0) {
    TXL_ENTER_EVENT(obj_changer, Step_0);
    static int step = 0; // one changer per game
    ++step;
    const char* change = getenv(SKARROW_TEST_GAME_CHANGE_VARIABLE);
    PlatformWindow* window = MainWindow_Get();
    if (step == 1 && change && window) {
        // Somewhere a fresh start would not put it: the next game must take this place over.
        window->SetPosition(111, 77);
        window->SetClientSize(400, 300);
    }
    if (step == 2) {
        int x = 0, y = 0, width = 0, height = 0;
        if (window) {
            window->GetPosition(&x, &y);
            window->GetClientSize(&width, &height);
        }
        g_pErrorConsole->Output("window at %d,%d size %dx%d\n", x, y, width, height);
    }
    if (step == 3 && change) {
        const std::string parameters = change;
        unsetenv(SKARROW_TEST_GAME_CHANGE_VARIABLE); // the new game must not change again
        GameChange("", parameters.c_str(), "");
    }
}

const CompiledFunctionEntry kRows[] = {SKARROW_TEST_GAME_FUNCTIONS(TXL_ROW)};

} // namespace

int main(int argc, char** argv) {
    Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
    return Runner_Main(argc, argv);
}
