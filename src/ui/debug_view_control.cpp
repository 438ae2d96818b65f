#include "ui/debug_view_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/text_form.h"
#include "runtime/variable_names.h"
#include "ui/debug_overlay.h"
#include "ui/debug_refs.h"

namespace {

int32_t g_NextControlId = 0;
TXDebugViewControl g_ViewControl;
BRObjectBase* g_FunctionHolder = nullptr;
int32_t g_HeldFunctions = 0;

void ShowViews() {
    g_DebugOverlayWord |= DEBUG_OVERLAY_OPEN | DEBUG_OVERLAY_VIEW_WINDOW;
}

// Appends to a first/last list.
template <typename Item, typename Head>
void Append(Head*& first, Head*& last, Item* item) {
    item->previous = last;
    item->next = nullptr;
    if (last)
        last->next = item;
    else
        first = item;
    last = item;
}
template <typename Head>
void Unlink(Head*& first, Head*& last, DBGControl* item) {
    if (item->previous)
        item->previous->next = item->next;
    else
        first = static_cast<Head*>(item->next);
    if (item->next)
        item->next->previous = item->previous;
    else
        last = static_cast<Head*>(item->previous);
    item->next = item->previous = nullptr;
}

// The items of an items text "label[:number],...": each part's number is the one after
// its ':' or one more than the previous part's, from 0.
void ParseItemsText(const char* text, DBGDropDown* control) {
    int64_t number = 0;
    const char* part = text;
    while (true) {
        const char* end = strchr(part, ',');
        std::string item = end ? std::string(part, end) : std::string(part);
        const size_t colon = item.find(':');
        if (colon != std::string::npos) {
            number = strtoll(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        control->itemLabels.push_back(item);
        control->itemNumbers.push_back(number++);
        if (!end) break;
        part = end + 1;
    }
    control->itemCount = static_cast<int32_t>(control->itemNumbers.size());
}

// The values in an array of their own, kept alive by the global object container while the control is.
void CopyValues(const DbgControlArgs& args, DBGDropDown* control) {
    RValueArray* array = Array_Create();
    Array_SetLength(array, args.itemCount);
    for (int32_t k = 0; k < args.itemCount; ++k) {
        RValue_CopyInit(&array->items[k], &args.values[k]);
        control->itemLabels.emplace_back(args.itemLabels[k] ? args.itemLabels[k] : "");
    }
    control->itemValues.pArray = array;
    control->itemValues.kind = VALUE_ARRAY;
    control->itemValues.flags = 0;
    GlobalObjectContainer_Add(RValueArray_Wrapper(array));
    control->itemCount = args.itemCount;
}

bool Valid(int32_t reference) {
    return DbgRef_Get(reference) != nullptr;
}

DBGBoundControl* MakeControl(const DbgControlArgs& args) {
    switch (args.controlClass) {
    case DbgControlClass::Button: {
        auto* c = new DBGButton();
        c->width = args.width;
        c->height = args.height;
        return c;
    }
    case DbgControlClass::CheckBox:
        return new DBGCheckBox();
    case DbgControlClass::Colour:
        return new DBGColour();
    case DbgControlClass::DropDown: {
        auto* c = new DBGDropDown();
        if (args.itemsText)
            ParseItemsText(args.itemsText, c);
        else
            CopyValues(args, c);
        return c;
    }
    case DbgControlClass::SameLine:
        return new DBGSameLine();
    case DbgControlClass::Slider:
    case DbgControlClass::SliderInt: {
        DBGSlider* c = args.controlClass == DbgControlClass::Slider ? new DBGSlider() : new DBGSliderInt();
        c->minimum = args.minimum;
        c->maximum = args.maximum;
        c->step = args.step;
        return c;
    }
    case DbgControlClass::Sprite:
    case DbgControlClass::SpriteButton: {
        DBGSprite* c;
        if (args.controlClass == DbgControlClass::Sprite) {
            c = new DBGSprite();
            c->width = args.width;
            c->height = args.height;
        } else {
            auto* b = new DBGSpriteButton();
            const int32_t* v = args.spriteButton;
            b->width = v[0];
            b->height = v[1];
            b->xOffset = v[2];
            b->yOffset = v[3];
            b->partWidth = v[4];
            b->partHeight = v[5];
            b->backgroundColour = static_cast<uint32_t>(v[6]);
            b->tint = static_cast<uint32_t>(v[7]);
            c = b;
        }
        c->spriteReference = args.spriteReference;
        c->frameReference = args.frameReference;
        return c;
    }
    case DbgControlClass::Text:
        return new DBGText();
    case DbgControlClass::TextInput: {
        auto* c = new DBGTextInput();
        c->valueKind = args.textKind;
        return c;
    }
    case DbgControlClass::TextSeparator: {
        auto* c = new DBGTextSeparator();
        c->alignment = args.alignment;
        return c;
    }
    case DbgControlClass::Watch:
        return new DBGWatch();
    }
    return nullptr;
}

} // namespace

DBGControl::DBGControl() : id(g_NextControlId++) {}

DBGDropDown::~DBGDropDown() {
    if ((itemValues.kind & KIND_MASK) == VALUE_ARRAY && itemValues.pArray)
        GlobalObjectContainer_Remove(RValueArray_Wrapper(itemValues.pArray));
    RValue_Release(&itemValues);
}

void DBGTextInput::SetText(const char* text) {
    size_t n = strlen(text);
    if (n > kBufferSize - 1) {
        n = kBufferSize - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n; // not mid-character
    }
    memcpy(buffer, text, n);
    buffer[n] = '\0';
}

bool DBGTextInput::Refresh() {
    ScopedRValue value;
    if (!DbgRef_Read(reference, &value)) return false;
    if ((value.kind & KIND_MASK) == VALUE_UNSET) {
        SetText("unset");
        return true;
    }
    char* text = RValue_TextForm(&value);
    SetText(text);
    MemMgr_Free(text);
    return true;
}

DBGSection::~DBGSection() {
    for (DBGControl* c = first; c;) {
        DBGControl* next = c->next;
        delete c;
        c = next;
    }
}

DBGView::~DBGView() {
    for (DBGControl* s = first; s;) {
        DBGControl* next = s->next;
        delete s;
        s = next;
    }
}

TXDebugViewControl& DebugViewControl() {
    return g_ViewControl;
}

DBGView* TXDebugViewControl::NewView(const char* name, bool visible, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    auto* view = new DBGView();
    view->name = name ? name : "";
    view->visible = visible;
    view->x = x;
    view->y = y;
    view->width = width;
    view->height = height;
    Append(first, last, view);
    current = view;
    ShowViews();
    return view;
}

DBGSection* TXDebugViewControl::NewSection(const char* name, bool open) {
    if (!current) NewView("Default", true, -1, -1, 500, 400);
    auto* section = new DBGSection();
    section->name = name ? name : "";
    section->open = open;
    section->view = current;
    Append(current->first, current->last, section);
    current->current = section;
    ShowViews();
    return section;
}

void TXDebugViewControl::AddControl(DBGBoundControl* control) {
    if (!current) NewView("Default", true, -1, -1, 500, 400);
    if (!current->current) NewSection("Default", true);
    DBGSection* section = current->current;
    Append(section->first, section->last, static_cast<DBGControl*>(control));
    ShowViews();
}

DBGView* TXDebugViewControl::FindView(const void* view) const {
    for (DBGView* v = first; v; v = static_cast<DBGView*>(v->next))
        if (v == view) return v;
    return nullptr;
}

DBGSection* TXDebugViewControl::FindSection(const void* section) const {
    for (DBGView* v = first; v; v = static_cast<DBGView*>(v->next)) {
        for (DBGSection* s = v->first; s; s = static_cast<DBGSection*>(s->next))
            if (s == section) return s;
    }
    return nullptr;
}

bool TXDebugViewControl::DeleteView(const void* pointer) {
    DBGView* view = FindView(pointer);
    if (!view) return false;
    if (current == view) current = static_cast<DBGView*>(view->next ? view->next : view->previous);
    Unlink(first, last, view);
    delete view;
    return true;
}

bool TXDebugViewControl::DeleteSection(const void* pointer) {
    DBGSection* section = FindSection(pointer);
    if (!section) return false;
    DBGView* view = section->view;
    if (view->current == section)
        view->current = static_cast<DBGSection*>(section->next ? section->next : section->previous);
    Unlink(view->first, view->last, section);
    delete section;
    return true;
}

bool TXDebugViewControl::DeleteControl(const void* pointer) {
    for (DBGView* v = first; v; v = static_cast<DBGView*>(v->next)) {
        for (DBGSection* s = v->first; s; s = static_cast<DBGSection*>(s->next)) {
            for (DBGControl* c = s->first; c; c = c->next) {
                if (c != pointer) continue;
                Unlink(s->first, s->last, c);
                delete c;
                return true;
            }
        }
    }
    return false;
}

bool TXDebugViewControl::ViewExists(const void* view) const {
    return FindView(view) != nullptr;
}

bool TXDebugViewControl::SectionExists(const void* section) const {
    return FindSection(section) != nullptr;
}

bool TXDebugViewControl::ControlExists(const void* control) const {
    for (DBGView* v = first; v; v = static_cast<DBGView*>(v->next)) {
        for (DBGSection* s = v->first; s; s = static_cast<DBGSection*>(s->next)) {
            for (DBGControl* c = s->first; c; c = c->next)
                if (c == control) return true;
        }
    }
    return false;
}

bool TXDebugViewControl::SetView(const void* pointer) {
    DBGView* view = FindView(pointer);
    if (!view) return false;
    current = view;
    return true;
}

bool TXDebugViewControl::SetSection(const void* pointer) {
    DBGSection* section = FindSection(pointer);
    if (!section) return false;
    current = section->view;
    current->current = section;
    return true;
}

void TXDebugViewControl::Clear() {
    for (DBGView* v = first; v;) {
        DBGView* next = static_cast<DBGView*>(v->next);
        delete v;
        v = next;
    }
    first = last = current = nullptr;
}

DBGBoundControl* DBG_NewControl(const DbgControlArgs& args) {
    const DbgControlClass kind = args.controlClass;
    const bool textual = kind == DbgControlClass::Text || kind == DbgControlClass::TextSeparator;
    if (kind == DbgControlClass::Sprite || kind == DbgControlClass::SpriteButton) {
        if (!Valid(args.spriteReference) || !Valid(args.frameReference)) return nullptr;
    }
    if (kind != DbgControlClass::SameLine && !Valid(args.reference)) {
        if (!(textual && args.reference == DBGREF_NONE)) return nullptr;
    }
    DBGBoundControl* control = MakeControl(args);
    control->controlClass = kind;
    control->reference = kind == DbgControlClass::SameLine ? DBGREF_NONE : args.reference;
    control->fullWidth = kind == DbgControlClass::Button || kind == DbgControlClass::SameLine || textual;
    if (args.label)
        control->label = args.label;
    else if (const DbgRef* ref = DbgRef_Get(control->reference))
        control->label = ref->name;
    g_ViewControl.AddControl(control);
    return control;
}

int32_t DbgFunctionHolder_Hold(const RValue* function) {
    if (!g_FunctionHolder) {
        g_FunctionHolder = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
        BRObjectBase_SetClassName(g_FunctionHolder, "DbgFunctionHolder");
        GlobalObjectContainer_Add(g_FunctionHolder);
    }
    char name[32];
    snprintf(name, sizeof name, "@@DbgRef%d@@", g_HeldFunctions++);
    const int32_t id = Variable_IdForName(name);
    g_FunctionHolder->SetVariable(id, ARRAY_INDEX_WHOLE, function);
    return RefCreate(name, g_FunctionHolder, id, ARRAY_INDEX_WHOLE);
}

BRObjectBase* DbgFunctionHolder_Get() {
    return g_FunctionHolder;
}

void DbgFunctionHolder_Free() {
    if (g_FunctionHolder) GlobalObjectContainer_Remove(g_FunctionHolder);
    g_FunctionHolder = nullptr;
    g_HeldFunctions = 0;
}

void DebugViews_Free() {
    g_ViewControl.Clear();
    DbgFunctionHolder_Free();
    DbgRefTable_Free();
    g_NextControlId = 0;
}
