// The main window's message queue as the host sees it: WM_QUIT posted from any thread and taken by
// the main thread's pump (Runner_ProcessMessages).
#pragma once

enum class WindowMessage { None, Quit };

// Posts WM_QUIT to the main window. Any thread.
void MainWindow_PostQuit();
// Takes the next message for the main thread (None when the queue is empty).
WindowMessage MainWindow_PeekMessage();
// The main window is gone: the messages posted to it are dropped with it.
void MainWindow_Destroy();
