#include "draw/debug_functions.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "base/memory_manager.h"
#include "draw/debug_overlay_hooks.h"
#include "io/file_read.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/instance_iterator.h"
#include "runtime/js_object.h"
#include "runtime/ref_type.h"
#include "runtime/variable_names.h"

namespace {

// The hooks while the overlay is present, else null (nothing is made).
const DebugOverlayHooks* Overlay() {
    return g_DebugOverlayHooks.newControl ? &g_DebugOverlayHooks : nullptr;
}

uint32_t KindOf(const RValue& v) {
    return v.kind & KIND_MASK;
}
// An optional argument counts when it is there and not undefined.
bool Given(int32_t argc, const RValue* args, int i) {
    return i < argc && KindOf(args[i]) != VALUE_UNDEFINED;
}
bool IsDbgRef(const RValue& v) {
    return KindOf(v) == VALUE_REF && RValue_RefType(v) == REFTYPE_DBGREF;
}

// A dbgref argument's index, checked against the table's capacity (reported outside it) -> -1 when
// outside. An index inside the capacity may still name no reference: the makers then make nothing.
int32_t ReferenceArg(const DebugOverlayHooks& overlay, const RValue* args, int i) {
    const int32_t capacity = overlay.referenceCapacity();
    const int32_t index = Arg_GetRefIndex(args, i, REFTYPE_DBGREF, capacity, nullptr);
    return index >= 0 && index < capacity ? index : -1;
}

void ReturnPointer(RValue& result, void* pointer) {
    RValue_Release(&result);
    RValue_InitPtr(&result, pointer);
    result.flags = 0; // the overlay owns its objects
}
void ReturnBool(RValue& result, bool value) {
    RValue_AssignBool(&result, value);
}

// Makes one control per reference that argument i names (one dbgref, or an array of them) -> the
// last one made.
void* MakePerReference(const DebugOverlayHooks& overlay, const RValue* args, int i, DbgControlArgs& control) {
    if (KindOf(args[i]) != VALUE_ARRAY) {
        control.reference = ReferenceArg(overlay, args, i);
        return control.reference < 0 ? nullptr : overlay.newControl(control);
    }
    void* last = nullptr;
    const RValueArray* array = args[i].pArray;
    for (int32_t k = 0; array && k < array->length; ++k) {
        control.reference = ReferenceArg(overlay, &array->items[k], 0);
        if (control.reference < 0) continue;
        if (void* made = overlay.newControl(control)) last = made;
    }
    return last;
}

// The built-ins of the form (refs, [label]).
void MakeLabelled(DbgControlClass controlClass, RValue& result, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    DbgControlArgs control;
    control.controlClass = controlClass;
    std::string label;
    if (Given(argc, args, 1)) {
        label = Arg_GetString(args, 1);
        control.label = label.c_str();
    }
    ReturnPointer(result, MakePerReference(*overlay, args, 0, control));
}

// dbg_text and dbg_text_separator: a dbgref or an array of them shows the references; any other
// value is a static text.
void MakeText(const DebugOverlayHooks& overlay, RValue& result, const RValue* args, DbgControlArgs& control) {
    if (IsDbgRef(args[0]) || KindOf(args[0]) == VALUE_ARRAY) {
        ReturnPointer(result, MakePerReference(overlay, args, 0, control));
        return;
    }
    const char* text = Arg_GetString(args, 0);
    if (!text) return; // a value without a text makes nothing
    control.label = text;
    control.reference = DBGREF_NONE;
    ReturnPointer(result, overlay.newControl(control));
}

// The function of a button: a dbgref is used as it is; a function value is kept in a hidden
// variable of the overlay's function holder, referred to by a new reference -> -1 when neither
// (reported).
int32_t FunctionReference(const DebugOverlayHooks& overlay, const RValue* args, int i) {
    if (IsDbgRef(args[i])) return ReferenceArg(overlay, args, i);
    if (Value_IsFunction(&args[i])) return overlay.holdFunction(&args[i]);
    ReportRuntimeError("argument %d needs to be function", i);
    return -1;
}

// The four ways of ref_create on a dbgref parent -> the new index, or -1.
int32_t RefFromParent(const DebugOverlayHooks& overlay, int32_t parent, int32_t argc, RValue* args) {
    if (argc >= 2 && KindOf(args[1]) == VALUE_REF) {
        const int32_t type = RValue_RefType(args[1]);
        if (type != REFTYPE_DBGREF) {
            ReportRuntimeError("argument 1 invalid handle, expecting dbgref got %s", RefType_Name(type));
            return -2; // reported: no second report
        }
        const int32_t indexReference = ReferenceArg(overlay, args, 1);
        return indexReference < 0 ? -2 : overlay.refCreateIndexedByRef(parent, indexReference);
    }
    if (argc >= 2 && KindOf(args[1]) == VALUE_STRING) {
        const int32_t id = Variable_IdForName(Arg_GetString(args, 1));
        const int32_t index = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : DBGREF_NO_INDEX;
        return overlay.refCreateMember(parent, id, index);
    }
    int32_t index = Given(argc, args, 1) ? Arg_GetInt32(args, 1) : DBGREF_NO_INDEX;
    if (Given(argc, args, 2)) {
        const int32_t third = Arg_GetInt32(args, 2);
        index = third < 0 ? DBGREF_NO_INDEX : third;
    }
    return overlay.refCreateElement(parent, index);
}

// ref_create on an owner: a struct or instance value, or the first instance a target number (or
// an instance or object ref) selects -> the new index, or -1.
int32_t RefFromOwner(const DebugOverlayHooks& overlay, BRObjectBase* self, BRObjectBase* other, int32_t argc,
                     RValue* args) {
    const RValue& target = args[0];
    if (KindOf(target) == VALUE_REF) {
        const int32_t type = RValue_RefType(target);
        if (type != REFTYPE_OBJECT && type != REFTYPE_INSTANCE)
            ReportRuntimeError("argument 0 invalid handle, expecting dbgref got %s", RefType_Name(type));
    }
    BRObjectBase* owner = nullptr;
    if (KindOf(target) == VALUE_OBJECT) {
        owner = target.pObj;
    } else {
        const int32_t number = KindOf(target) == VALUE_REF ? RValue_RefIndex(target) : Arg_GetInt32(args, 0);
        InstanceIterator iterator;
        InstanceIterator_Init(&iterator, number, self, other, false);
        owner = InstanceIterator_Current(&iterator);
    }
    if (argc < 2) return -1;
    // The variable: a name (its id made when new), or an id that must name a variable.
    std::string name;
    int32_t id = -1;
    if (KindOf(args[1]) == VALUE_STRING) {
        name = Arg_GetString(args, 1);
        id = Variable_IdForName(name.c_str());
    } else {
        id = Arg_GetInt32(args, 1);
        if (!Variable_IdHasName(id)) return -1;
        name = Variable_NameOfId(id);
    }
    if (id < 0) return -1;
    // Without an index a missing owner is refused; with one the reference is made all the same, and
    // reads and writes nothing.
    if (!Given(argc, args, 2)) {
        if (!owner) return -1;
        return overlay.refCreate(name.c_str(), owner, id, DBGREF_NO_INDEX);
    }
    if (IsDbgRef(args[2])) {
        const int32_t indexReference = ReferenceArg(overlay, args, 2);
        return indexReference < 0 ? -2
                                  : overlay.refCreateWithIndexRef(name.c_str(), owner, id, indexReference);
    }
    return overlay.refCreate(name.c_str(), owner, id, Arg_GetInt32(args, 2));
}

// The sliders' common arguments (refs, [minimum], [maximum], [label], [step]).
void MakeSlider(RValue& result, int32_t argc, RValue* args, DbgControlClass controlClass, double minimum,
                double maximum) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    const bool integer = controlClass == DbgControlClass::SliderInt;
    auto number = [&](int i, double fallback) {
        if (!Given(argc, args, i)) return fallback;
        const double value = Arg_GetReal(args, i);
        return integer ? static_cast<double>(Real_TruncToInt32(value)) : value;
    };
    DbgControlArgs control;
    control.controlClass = controlClass;
    control.minimum = number(1, minimum);
    control.maximum = number(2, maximum);
    std::string label;
    if (argc >= 4 && Given(argc, args, 3)) {
        label = Arg_GetString(args, 3);
        control.label = label.c_str();
    }
    control.step = argc >= 5 ? number(4, -1) : -1;
    ReturnPointer(result, MakePerReference(*overlay, args, 0, control));
}

void ViewOperation(RValue& result, int32_t argc, const RValue* args, DbgViewOperation operation) {
    const DebugOverlayHooks* overlay = Overlay();
    // Anything but a pointer value is no view, section or control, without a message.
    const bool found = overlay && argc >= 1 && KindOf(args[0]) == VALUE_PTR &&
                       overlay->viewOperation(operation, args[0].ptr);
    ReturnBool(result, found);
}

} // namespace

void F_RefCreate(RValue& result, BRObjectBase* self, BRObjectBase* other, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    int32_t made;
    if (IsDbgRef(args[0])) {
        const int32_t parent = ReferenceArg(*overlay, args, 0);
        made = parent < 0 ? -2 : RefFromParent(*overlay, parent, argc, args);
    } else {
        made = RefFromOwner(*overlay, self, other, argc, args);
    }
    if (made == -2) return; // already reported
    if (made < 0) {
        ReportRuntimeError("Unable to create a ref");
        return;
    }
    RValue_Release(&result);
    RValue_InitRefValue(&result, REFTYPE_DBGREF, made);
}

void F_DbgView(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    auto integer = [&](int i, int32_t fallback) {
        return Given(argc, args, i) ? Arg_GetInt32(args, i) : fallback;
    };
    const std::string name = Arg_GetString(args, 0);
    const bool visible = Given(argc, args, 1) ? Arg_GetBool(args, 1) : true;
    ReturnPointer(result, overlay->newView(name.c_str(), visible, integer(2, -1), integer(3, -1),
                                           integer(4, 500), integer(5, 400)));
}

void F_DbgSection(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    const std::string name = Arg_GetString(args, 0);
    const bool open = Given(argc, args, 1) ? Arg_GetBool(args, 1) : true;
    ReturnPointer(result, overlay->newSection(name.c_str(), open));
}

void F_DbgSlider(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    // The default minimum is the smallest positive double, not the most negative one.
    MakeSlider(result, argc, args, DbgControlClass::Slider, DBL_MIN, DBL_MAX);
}

void F_DbgSliderInt(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    MakeSlider(result, argc, args, DbgControlClass::SliderInt, 0, 2147483647);
}

void F_DbgDropDown(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 2) return;
    const bool valueArray = KindOf(args[1]) == VALUE_ARRAY;
    std::string label;
    bool labelled = false;
    if (argc >= 4 && Given(argc, args, 3)) {
        label = Arg_GetString(args, 3);
        labelled = true;
    }
    const RValueArray* labelArray = nullptr;
    if (argc >= 3 && Given(argc, args, 2)) {
        if (KindOf(args[2]) == VALUE_ARRAY) {
            if (!valueArray) {
                ReportRuntimeError(
                    "dbg_drop_down :: when value array is not provided, label array is not supported.");
                return;
            }
            labelArray = args[2].pArray;
        } else {
            label = Arg_GetString(args, 2); // the label given third replaces a fourth
            labelled = true;
        }
    }

    DbgControlArgs control;
    control.controlClass = DbgControlClass::DropDown;
    control.label = labelled ? label.c_str() : nullptr;
    std::string itemsText;
    std::vector<std::string> labels;
    std::vector<const char*> labelTexts;
    std::vector<RValue> values;
    if (valueArray) {
        // The labels first: a struct's text can run its toString. The values are then copied as
        // they stand; the overlay copies them again and these copies go.
        const RValueArray* items = args[1].pArray;
        const int32_t count = items ? items->length : 0;
        for (int32_t k = 0; k < count && items && k < items->length; ++k) {
            const RValue* source =
                labelArray && k < labelArray->length ? &labelArray->items[k] : &items->items[k];
            labels.emplace_back(Arg_GetString(source, 0));
        }
        items = args[1].pArray;
        const size_t n = std::min(labels.size(), static_cast<size_t>(items ? items->length : 0));
        values.resize(n);
        for (size_t k = 0; k < n; ++k) RValue_CopyInit(&values[k], &items->items[k]);
        for (size_t k = 0; k < n; ++k) labelTexts.push_back(labels[k].c_str());
        control.itemCount = static_cast<int32_t>(n);
        control.values = values.data();
        control.itemLabels = labelTexts.data();
    } else {
        itemsText = Arg_GetString(args, 1);
        control.itemsText = itemsText.c_str();
    }
    ReturnPointer(result, MakePerReference(*overlay, args, 0, control));
    for (RValue& value : values) RValue_Release(&value);
}

void F_DbgWatch(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    MakeLabelled(DbgControlClass::Watch, result, argc, args);
}

void F_DbgCheckbox(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    MakeLabelled(DbgControlClass::CheckBox, result, argc, args);
}

void F_DbgColour(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    MakeLabelled(DbgControlClass::Colour, result, argc, args);
}

void F_DbgSameLine(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::SameLine;
    ReturnPointer(result, overlay->newControl(control));
}

void F_DbgButton(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 2) return;
    const std::string label = Arg_GetString(args, 0);
    DbgControlArgs control;
    control.controlClass = DbgControlClass::Button;
    control.label = label.c_str();
    control.width = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : 150;
    control.height = Given(argc, args, 3) ? Arg_GetInt32(args, 3) : 25;
    if (argc >= 5) Arg_GetInt32(args, 4); // read, and used by nothing
    control.reference = FunctionReference(*overlay, args, 1);
    if (control.reference < 0) return;
    ReturnPointer(result, overlay->newControl(control));
}

void F_DbgSpriteButton(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 3) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::SpriteButton;
    control.spriteReference = ReferenceArg(*overlay, args, 1);
    control.frameReference = ReferenceArg(*overlay, args, 2);
    for (int k = 0; k < 8; ++k) {
        if (Given(argc, args, 3 + k)) control.spriteButton[k] = Arg_GetInt32(args, 3 + k);
    }
    if (control.spriteReference < 0 || control.frameReference < 0) return;
    // Refs inside the table's capacity that name no reference: no button, and no function held for one.
    if (!overlay->referenceName(control.spriteReference) || !overlay->referenceName(control.frameReference)) {
        ReturnPointer(result, nullptr);
        return;
    }
    control.reference = FunctionReference(*overlay, args, 0);
    if (control.reference < 0) return;
    ReturnPointer(result, overlay->newControl(control));
}

void F_DbgTextInput(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::TextInput;
    std::string label;
    if (Given(argc, args, 1)) {
        label = Arg_GetString(args, 1);
        control.label = label.c_str();
    }
    // Only the type's first letter counts.
    const char kind = Given(argc, args, 2) ? Arg_GetString(args, 2)[0] : 's';
    if (kind == 'd' || kind == 'i')
        control.textKind = DBG_TEXT_INPUT_INTEGER;
    else if (kind == 'f' || kind == 'g' || kind == 'r')
        control.textKind = DBG_TEXT_INPUT_REAL;
    else
        control.textKind = DBG_TEXT_INPUT_STRING;
    ReturnPointer(result, MakePerReference(*overlay, args, 0, control));
}

void F_DbgText(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::Text;
    MakeText(*overlay, result, args, control);
}

void F_DbgTextSeparator(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 1) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::TextSeparator;
    const int32_t alignment = Given(argc, args, 1) ? Arg_GetInt32(args, 1) : 0;
    control.alignment = alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f;
    MakeText(*overlay, result, args, control);
}

void F_DbgSprite(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    const DebugOverlayHooks* overlay = Overlay();
    if (!overlay || argc < 2) return;
    DbgControlArgs control;
    control.controlClass = DbgControlClass::Sprite;
    std::string label;
    if (Given(argc, args, 2)) {
        label = Arg_GetString(args, 2);
        control.label = label.c_str();
    }
    control.width = Given(argc, args, 3) ? Arg_GetInt32(args, 3) : -1;
    control.height = Given(argc, args, 4) ? Arg_GetInt32(args, 4) : -1;
    auto make = [&](const RValue* sprite, const RValue* frame) -> void* {
        control.spriteReference = ReferenceArg(*overlay, sprite, 0);
        control.frameReference = ReferenceArg(*overlay, frame, 0);
        if (control.spriteReference < 0 || control.frameReference < 0) return nullptr;
        control.reference = control.spriteReference; // names the control without a label
        return overlay->newControl(control);
    };
    if (KindOf(args[0]) == VALUE_ARRAY && KindOf(args[1]) == VALUE_ARRAY) {
        // One control per pair, up to the shorter array.
        void* last = nullptr;
        const RValueArray* sprites = args[0].pArray;
        const RValueArray* frames = args[1].pArray;
        const int32_t n = sprites && frames ? std::min(sprites->length, frames->length) : 0;
        for (int32_t k = 0; k < n; ++k) {
            if (void* made = make(&sprites->items[k], &frames->items[k])) last = made;
        }
        ReturnPointer(result, last);
        return;
    }
    ReturnPointer(result, make(&args[0], &args[1]));
}

void F_DbgAddFontGlyphs(RValue&, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc < 1) return;
    const std::string name = Arg_GetString(args, 0);
    const float pixelSize = Given(argc, args, 1) ? static_cast<float>(Arg_GetReal(args, 1)) : 8.0f;
    const int32_t glyphRange = Given(argc, args, 2) ? Arg_GetInt32(args, 2) : -1;
    // The save area first, then the program's files; a missing file queues nothing.
    int32_t size = 0;
    uint8_t* data = nullptr;
    if (SaveFileExists(name.c_str()))
        data = ReadSaveFile(name.c_str(), &size);
    else if (BundleFileExists(name.c_str()))
        data = ReadBundleFile(name.c_str(), &size);
    if (!data) return;
    if (const DebugOverlayHooks* overlay = Overlay())
        overlay->queueFontGlyphs(data, size, pixelSize, glyphRange); // the queue keeps the bytes
    else
        MemMgr_Free(data);
}

void F_DbgViewDelete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::DeleteView);
}
void F_DbgViewExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::ViewExists);
}
void F_DbgSectionDelete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::DeleteSection);
}
void F_DbgSectionExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::SectionExists);
}
void F_DbgControlDelete(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::DeleteControl);
}
void F_DbgControlExists(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::ControlExists);
}
void F_DbgSetView(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::SetView);
}
void F_DbgSetSection(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    ViewOperation(result, argc, args, DbgViewOperation::SetSection);
}

void F_DbgGetGamepadInput(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const DebugOverlayHooks* overlay = Overlay();
    RValue_AssignReal(&result, overlay ? overlay->gamepadInput() : -1);
}

void F_IsMouseOverDebugOverlay(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const DebugOverlayHooks* overlay = Overlay();
    ReturnBool(result, overlay && overlay->mouseOver());
}

void F_IsKeyboardUsedDebugOverlay(RValue& result, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {
    const DebugOverlayHooks* overlay = Overlay();
    ReturnBool(result, overlay && overlay->keyboardUsed());
}
