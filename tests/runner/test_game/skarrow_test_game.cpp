// skarrow_test_game: the runner with a tiny compiled table of its own, so a written data file can
// be run end to end as a subprocess. Its global script prints a line; the counter's Step counts
// the frames, prints each count and ends the game after SKARROW_TEST_GAME_FRAMES of them.
#include <cstdio>
#include <iterator>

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

const CompiledFunctionEntry kRows[] = {SKARROW_TEST_GAME_FUNCTIONS(TXL_ROW)};

} // namespace

int main(int argc, char** argv) {
    Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
    return Runner_Main(argc, argv);
}
