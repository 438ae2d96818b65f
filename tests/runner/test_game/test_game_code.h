// The compiled functions of the test game, in their table order: the one list from which the
// program's table (skarrow_test_game.cpp) and the tests' data files take their rows.
#pragma once

#define SKARROW_TEST_GAME_FUNCTIONS(X)                                                                       \
    X(txl_Script_scr_hello)                                                                                  \
    X(txl_Object_obj_counter_Create_0)                                                                       \
    X(txl_Object_obj_counter_Step_0)

// The Step event ends the game (room-change code -100) in the frame its count reaches this.
constexpr int SKARROW_TEST_GAME_FRAMES = 30;
