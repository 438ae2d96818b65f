#include "gfx/main_window_state.h"

WindowRecord g_WindowRecord;
std::atomic<PlatformWindow*> g_MainWindow{nullptr};
