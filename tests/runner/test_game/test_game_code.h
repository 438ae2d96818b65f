// The compiled functions of the test game, in their table order: the one list from which the
// program's table (skarrow_test_game.cpp) and the tests' data files take their rows.
#pragma once

#define SKARROW_TEST_GAME_FUNCTIONS(X)                                                                       \
    X(txl_Script_scr_hello)                                                                                  \
    X(txl_Object_obj_counter_Create_0)                                                                       \
    X(txl_Object_obj_counter_Step_0)                                                                         \
    X(txl_Script_scr_crash)                                                                                  \
    X(txl_Object_obj_changer_Step_0)

// The Step event ends the game (room-change code -100) in the frame its count reaches this.
constexpr int SKARROW_TEST_GAME_FRAMES = 30;
// obj_changer prints "window at X,Y size WxH" in its second step. When this variable is set, it
// first moves its window to 111,77 and makes it 400 x 300, and in its third step removes the
// variable and changes the game with the variable's text as the parameters.
constexpr const char* SKARROW_TEST_GAME_CHANGE_VARIABLE = "SKARROW_TEST_CHANGE_ARGS";
