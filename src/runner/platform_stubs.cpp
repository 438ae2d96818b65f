#include "runner/platform_stubs.h"

#include "base/console.h"
#include "runtime/functions/function_registry.h"

namespace {

void F_Windows8Stub(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, 0);
    g_pDebugConsole->Output("Windows8 functionality not supported\n");
}

void F_UWPStub(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    RValue_AssignReal(&result, 0);
    g_pDebugConsole->Output("Windows UWP functionality not supported\n");
}

struct StubRow {
    const char* name;
    int32_t argumentCount;
    BuiltinFunction function;
};

// Registration order.
const StubRow kStubs[] = {
    {"win8_livetile_tile_notification", 4, F_Windows8Stub},
    {"win8_livetile_tile_clear", 0, F_Windows8Stub},
    {"win8_livetile_badge_notification", 1, F_Windows8Stub},
    {"win8_livetile_badge_clear", 0, F_Windows8Stub},
    {"win8_livetile_queue_enable", 1, F_Windows8Stub},
    {"win8_appbar_enable", 1, F_Windows8Stub},
    {"win8_appbar_add_element", 6, F_Windows8Stub},
    {"win8_appbar_remove_element", 1, F_Windows8Stub},
    {"win8_share_image", 3, F_Windows8Stub},
    {"win8_share_screenshot", 2, F_Windows8Stub},
    {"win8_share_file", 3, F_Windows8Stub},
    {"win8_share_url", 3, F_Windows8Stub},
    {"win8_share_text", 3, F_Windows8Stub},
    {"win8_settingscharm_add_entry", 2, F_Windows8Stub},
    {"win8_settingscharm_add_html_entry", 3, F_Windows8Stub},
    {"win8_settingscharm_add_xaml_entry", 4, F_Windows8Stub},
    {"win8_settingscharm_set_xaml_property", 4, F_Windows8Stub},
    {"win8_settingscharm_get_xaml_property", 3, F_Windows8Stub},
    {"win8_settingscharm_remove_entry", 1, F_Windows8Stub},
    {"win8_search_enable", 1, F_Windows8Stub},
    {"win8_search_disable", 0, F_Windows8Stub},
    {"win8_search_add_suggestions", 1, F_Windows8Stub},
    {"win8_device_touchscreen_available", 0, F_Windows8Stub},
    {"win8_secondarytile_pin", 8, F_Windows8Stub},
    {"win8_secondarytile_delete", 1, F_Windows8Stub},
    {"win8_secondarytile_badge_notification", 2, F_Windows8Stub},
    {"win8_livetile_notification_begin", 1, F_Windows8Stub},
    {"win8_livetile_notification_secondary_begin", 2, F_Windows8Stub},
    {"win8_livetile_notification_expiry", 1, F_Windows8Stub},
    {"win8_livetile_notification_tag", 1, F_Windows8Stub},
    {"win8_livetile_notification_text_add", 1, F_Windows8Stub},
    {"win8_livetile_notification_image_add", 1, F_Windows8Stub},
    {"win8_livetile_notification_end", 0, F_Windows8Stub},
    {"uwp_livetile_tile_clear", 0, F_UWPStub},
    {"uwp_livetile_badge_notification", 1, F_UWPStub},
    {"uwp_livetile_badge_clear", 0, F_UWPStub},
    {"uwp_livetile_queue_enable", 1, F_UWPStub},
    {"uwp_secondarytile_pin", 8, F_UWPStub},
    {"uwp_secondarytile_delete", 1, F_UWPStub},
    {"uwp_secondarytile_badge_notification", 2, F_UWPStub},
    {"uwp_secondarytile_tile_clear", 1, F_UWPStub},
    {"uwp_secondarytile_badge_clear", 1, F_UWPStub},
    {"uwp_livetile_notification_begin", 1, F_UWPStub},
    {"uwp_livetile_notification_secondary_begin", 2, F_UWPStub},
    {"uwp_livetile_notification_expiry", 1, F_UWPStub},
    {"uwp_livetile_notification_tag", 1, F_UWPStub},
    {"uwp_livetile_notification_text_add", 1, F_UWPStub},
    {"uwp_livetile_notification_image_add", 1, F_UWPStub},
    {"uwp_livetile_notification_end", 0, F_UWPStub},
    {"uwp_livetile_notification_template_add", 1, F_UWPStub},
    {"uwp_appbar_enable", 1, F_UWPStub},
    {"uwp_appbar_add_element", 7, F_UWPStub},
    {"uwp_appbar_remove_element", 1, F_UWPStub},
    {"uwp_device_touchscreen_available", 0, F_UWPStub},
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 54, "33 Windows 8 and 21 UWP stubs");

} // namespace

void PlatformStubs_Register() {
    for (const StubRow& row : kStubs) Function_Add(row.name, row.function, row.argumentCount, true);
}
