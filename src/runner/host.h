// The runner host: program entry, start-up, the main loop and the shut-down.
//
// Runner_Main, in order: mark the main thread; the command line from argv; move the '@' files of
// the working folder; then once, and again for each game switch: data.win beside the program,
// parse the command line (-game replaces the data file), make the data-file path absolute,
// Runner_Init, the scheduler period, the priority raise (unless -normalprocesspriority),
// Runner_StartUp, the main loop (not with -headless), and the shut-down: Runner_GameEnd (when the
// game stopped running), input end of run, audio quit, WM_QUIT, Runner_Shutdown,
// Runner_GameChangeArgs, Runner_FreeGlobals. Finally the scheduler period is released.
//
// Exit code: the game's own (game_end, an uncaught exception), else 1 when the game could not be
// loaded or an error report aborted it, else 0.
#pragma once

int Runner_Main(int argc, char** argv);

// One-time initialisation before the start-up stages -> false ends Runner_Main with 0.
bool Runner_Init();
// The start-up stages, each printed on the start-up console (the last three on the error console):
// "Create Error Form", (the data file is read), "Get Resolution", "Create Window", "Init Graphics",
// "IO Init", "Process Messages", "Splash!", "Start Frame", "Part Create Textures",
// "Debug Init Remote Interface", "VM Init", "Wallpaper Network", "Create Load Form", "Do The Work",
// "Variable_Global_Init()", "PrepareGame()", "Run_Start". A game that cannot be read, loaded or
// prepared stops the stages there with exit code 1.
void Runner_StartUp();
// Enters the running state and prints "Entering main loop." between star lines.
void Run_Start();
// Drains the main thread's messages: WM_QUIT stops the run. Nothing on other threads.
void Runner_ProcessMessages();
// Audio off and WM_QUIT to the main window: the run ends after this frame. Any thread.
void Runner_Quit();

void Runner_GameEnd();
void Runner_Shutdown();
// Builds the next pass's command line when a game switch or -exit asks for one.
void Runner_GameChangeArgs();
void Runner_FreeGlobals();
void Runner_InitGlobals();
