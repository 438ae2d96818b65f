#include "world/event/event_context.h"

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventAction = 0;
int32_t g_EventObject = -1;
int32_t g_CurrentRoom = -1;
const char* g_ShaderErrorName = nullptr;
bool g_ShaderErrorIsFragment = false;
