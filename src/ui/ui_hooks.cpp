#include "ui/ui_hooks.h"

#include "draw/debug_overlay_hooks.h"
#include "ui/debug_fonts.h"
#include "ui/debug_overlay.h"
#include "ui/debug_refs.h"
#include "ui/debug_view_control.h"

namespace {

bool ViewOperation(DbgViewOperation operation, void* pointer) {
    TXDebugViewControl& views = DebugViewControl();
    switch (operation) {
    case DbgViewOperation::DeleteView:
        return views.DeleteView(pointer);
    case DbgViewOperation::ViewExists:
        return views.ViewExists(pointer);
    case DbgViewOperation::DeleteSection:
        return views.DeleteSection(pointer);
    case DbgViewOperation::SectionExists:
        return views.SectionExists(pointer);
    case DbgViewOperation::DeleteControl:
        return views.DeleteControl(pointer);
    case DbgViewOperation::ControlExists:
        return views.ControlExists(pointer);
    case DbgViewOperation::SetView:
        return views.SetView(pointer);
    case DbgViewOperation::SetSection:
        return views.SetSection(pointer);
    }
    return false;
}

} // namespace

void UI_RegisterHooks() {
    DebugOverlayHooks& h = g_DebugOverlayHooks;
    h.referenceCapacity = DbgRefTable_Capacity;
    h.referenceName = [](int32_t index) -> const char* {
        const DbgRef* ref = DbgRef_Get(index);
        return ref ? ref->name.c_str() : nullptr;
    };
    h.refCreate = RefCreate;
    h.refCreateWithIndexRef = RefCreateWithIndexRef;
    h.refCreateElement = RefCreateElement;
    h.refCreateMember = RefCreateMember;
    h.refCreateIndexedByRef = RefCreateIndexedByRef;
    h.holdFunction = DbgFunctionHolder_Hold;
    h.newView = [](const char* name, bool visible, int32_t x, int32_t y, int32_t width,
                   int32_t height) -> void* {
        return DebugViewControl().NewView(name, visible, x, y, width, height);
    };
    h.newSection = [](const char* name, bool open) -> void* {
        return DebugViewControl().NewSection(name, open);
    };
    h.newControl = [](const DbgControlArgs& args) -> void* {
        return static_cast<DBGControl*>(DBG_NewControl(args));
    };
    h.viewOperation = ViewOperation;
    h.queueFontGlyphs = DebugOverlay_QueueFontGlyphs;
    h.gamepadInput = DebugOverlay_GamepadInput;
    h.mouseOver = IsMouseOverDebugOverlay;
    h.keyboardUsed = IsKeyboardUsedByDebugOverlay;
}

void UI_Free() {
    DebugViews_Free();
    DebugFontQueue_Free();
}
