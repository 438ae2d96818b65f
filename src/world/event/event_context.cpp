#include "world/event/event_context.h"

#include <cstdio>

#include "base/main_thread.h"
#include "runtime/asset_names.h"
#include "world/event/event_describe.h"

int32_t g_EventType = 0;
int32_t g_EventNumber = 0;
int32_t g_EventAction = 0;
int32_t g_EventObject = -1;
int32_t g_CurrentRoom = -1;
const char* g_ShaderErrorName = nullptr;
bool g_ShaderErrorIsFragment = false;

namespace {
constexpr int32_t kAssetObject = 0;
constexpr int32_t kAssetRoom = 3;
constexpr int32_t kAssetTimeline = 7;
} // namespace

int EventContext_FormatErrorHeader(char* out, int size, const char* message) {
    // The event context belongs to the main thread's dispatch, which writes it at any time: the
    // report of another thread names the default context (a Create event of no object).
    const bool main = IsMainThread();
    const int32_t type = main ? g_EventType : 0;
    const int32_t number = main ? g_EventNumber : 0;
    const int32_t object = main ? g_EventObject : -1;
    const int32_t action = (main ? g_EventAction : 0) + 1;
    int n = 0;
    switch (type) {
    case EVENT_TYPE_ROOM_CREATION:
        n = snprintf(out, size, "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "",
                     Asset_GetName(g_CurrentRoom, kAssetRoom), message);
        break;
    case EVENT_TYPE_SHADER:
        n = snprintf(out, size, "%s%s\n\n\n%s\n",
                     g_ShaderErrorIsFragment ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                             : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                     g_ShaderErrorName ? g_ShaderErrorName : "", message);
        break;
    case EVENT_TYPE_TIMELINE:
        n = snprintf(out, size, "%sERROR in action number %d\nat time step%d of time line %s:\n%s", "",
                     action, number, Asset_GetName(object, kAssetTimeline), message);
        break;
    default:
        n = snprintf(out, size, "%sERROR in action number %d\nof %s for object %s:\n%s", "", action,
                     Event_Describe(type, number), Asset_GetName(object, kAssetObject), message);
        break;
    }
    return n < 0 ? 0 : (n < size ? n : size - 1);
}
