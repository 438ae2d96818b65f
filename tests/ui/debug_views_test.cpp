// The overlay's views, sections and controls as the dbg_ built-ins make, find and delete them.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "debug_fixture.h"
#include "io/file_read.h"

namespace {

using DebugViewsTest = DebugTest;

TEST_F(DebugViewsTest, ControlsBeforeAnyViewGoToTheDefaultViewAndSection) {
    auto* section = Made<DBGSection>(Call("dbg_section", {Str("Stats")}));
    ASSERT_NE(section, nullptr);
    const DBGView* view = DebugViewControl().first;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name, "Default");
    EXPECT_TRUE(view->visible);
    EXPECT_EQ(view->x, -1);
    EXPECT_EQ(view->y, -1);
    EXPECT_EQ(view->width, 500);
    EXPECT_EQ(view->height, 400);
    EXPECT_EQ(section->view, view);
    EXPECT_EQ(view->current, section);
    EXPECT_TRUE(section->open);
    // Every maker shows the overlay with its views window.
    EXPECT_EQ(g_DebugOverlayWord, DEBUG_OVERLAY_OPEN | DEBUG_OVERLAY_VIEW_WINDOW);

    // A control into a view without sections makes a section "Default" there.
    auto* own = Made<DBGView>(Call("dbg_view", {Str("Mine"), Bool(false), Number(10), Number(20)}));
    EXPECT_EQ(own->width, 500);
    EXPECT_FALSE(own->visible);
    auto* box = Made(Call("dbg_checkbox", {NumberRef("on", 1)}));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(own->current, nullptr);
    EXPECT_EQ(own->current->name, "Default");
    EXPECT_EQ(own->current->first, box);
    EXPECT_EQ(DebugViewControl().current, own);
}

TEST_F(DebugViewsTest, FunctionButtonsKeepTheirFunctionsInHiddenVariablesOfOneHolder) {
    const RValue sprite = NumberRef("spr", 0);
    const RValue frame = NumberRef("frame", 0);
    const int32_t first = Function_Find("draw_self"); // any built-in is a function
    auto* a = Made<DBGButton>(Call("dbg_button", {Str("Go"), Number(first)}));
    auto* b = Made<DBGButton>(Call("dbg_button", {Str("Stop"), Number(first + 1), Number(80), Number(30)}));
    auto* c = Made<DBGSpriteButton>(
        Call("dbg_sprite_button", {Number(first + 2), sprite, frame, Number(16), Undefined(), Number(2)}));
    ASSERT_TRUE(a && b && c);
    BRObjectBase* holder = DbgFunctionHolder_Get();
    ASSERT_NE(holder, nullptr);
    const char* names[] = {"@@DbgRef0@@", "@@DbgRef1@@", "@@DbgRef2@@"};
    const DBGBoundControl* buttons[] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(NumberVar(holder, names[k]), first + k) << names[k];
        EXPECT_EQ(DbgRef_Get(buttons[k]->reference)->name, names[k]);
    }
    EXPECT_EQ(a->label, "Go");
    EXPECT_EQ(a->width, 150);
    EXPECT_EQ(a->height, 25);
    EXPECT_EQ(b->width, 80);
    EXPECT_EQ(c->width, 16);
    EXPECT_EQ(c->height, 0); // undefined takes the default
    EXPECT_EQ(c->xOffset, 2);
    EXPECT_EQ(c->backgroundColour, 0xFF000000u);
    EXPECT_EQ(c->tint, 0xFFFFFFFFu);
    EXPECT_EQ(c->spriteReference, RValue_RefIndex(sprite));

    // The holder keeps the functions through a collection.
    GC_FullCollect();
    ScopedRValue held;
    ASSERT_TRUE(DbgRef_Read(a->reference, &held));
    EXPECT_EQ(RValue_ToReal(&held), first);

    // A dbgref is the function's reference as it is; anything else is refused.
    auto* byRef = Made<DBGButton>(Call("dbg_button", {Str("Ref"), sprite}));
    EXPECT_EQ(byRef->reference, RValue_RefIndex(sprite));
    EXPECT_EQ(ErrorOf([&] {
                  Call("dbg_button", {Str("No"), Str("text")});
              }),
              "argument 1 needs to be function");
    EXPECT_EQ(ErrorOf([&] {
                  Call("dbg_sprite_button", {ObjectValue(JS_NewObject()), sprite, frame});
              }),
              "argument 0 needs to be function");
    // A sprite reference inside the table's capacity that names none: no button, nothing held.
    EXPECT_EQ(Call("dbg_sprite_button", {Number(first), Ref(REFTYPE_DBGREF, 14), frame}).ptr, nullptr);
    EXPECT_EQ(BRObjectBase_FindVarByName(holder, "@@DbgRef3@@"), nullptr); // nothing more was held
}

TEST_F(DebugViewsTest, SlidersTakeTheirDefaultsAndTruncateIntegerArguments) {
    const RValue speed = NumberRef("speed", 1);
    auto* plain = Made<DBGSlider>(Call("dbg_slider", {speed}));
    EXPECT_EQ(plain->minimum, 2.2250738585072014e-308); // the smallest positive double
    EXPECT_EQ(plain->maximum, 1.7976931348623157e308);
    EXPECT_EQ(plain->step, -1);
    EXPECT_EQ(plain->label, "speed");
    auto* integer = Made<DBGSliderInt>(Call("dbg_slider_int", {speed}));
    EXPECT_EQ(integer->controlClass, DbgControlClass::SliderInt);
    EXPECT_EQ(integer->minimum, 0);
    EXPECT_EQ(integer->maximum, 2147483647);
    auto* given = Made<DBGSliderInt>(
        Call("dbg_slider_int", {speed, Number(1.9), Number(-10.7), Str("Speed"), Number(2.5)}));
    EXPECT_EQ(given->minimum, 1);
    EXPECT_EQ(given->maximum, -10);
    EXPECT_EQ(given->step, 2);
    EXPECT_EQ(given->label, "Speed");
    auto* stepped =
        Made<DBGSlider>(Call("dbg_slider", {speed, Number(0), Number(1), Undefined(), Number(0.25)}));
    EXPECT_EQ(stepped->step, 0.25);
    EXPECT_EQ(stepped->label, "speed");
}

TEST_F(DebugViewsTest, TextInputsTakeTheirKindFromTheFirstLetter) {
    const RValue name = NumberRef("name", 0);
    const struct {
        const char* type;
        int32_t kind;
    } cases[] = {{"integer", DBG_TEXT_INPUT_INTEGER}, {"d", DBG_TEXT_INPUT_INTEGER},
                 {"f", DBG_TEXT_INPUT_REAL},          {"greal", DBG_TEXT_INPUT_REAL},
                 {"r", DBG_TEXT_INPUT_REAL},          {"s", DBG_TEXT_INPUT_STRING},
                 {"Integer", DBG_TEXT_INPUT_STRING},  {"", DBG_TEXT_INPUT_STRING}};
    for (const auto& c : cases) {
        auto* input = Made<DBGTextInput>(Call("dbg_text_input", {name, Str("Name"), Str(c.type)}));
        EXPECT_EQ(input->valueKind, c.kind) << c.type;
    }
    EXPECT_EQ(Made<DBGTextInput>(Call("dbg_text_input", {name}))->valueKind, DBG_TEXT_INPUT_STRING);

    // An array of references makes one control each; the result is the last.
    const RValue other = NumberRef("other", 0);
    auto* last = Made<DBGTextInput>(Call("dbg_text_input", {ArrayOf({name, other})}));
    EXPECT_EQ(last->label, "other");
    EXPECT_EQ(last->previous != nullptr ? static_cast<DBGBoundControl*>(last->previous)->label : "", "name");
}

TEST_F(DebugViewsTest, TextInputBufferIsCutAtACharacterBoundary) {
    BRObjectBase* owner = JS_NewObject();
    const RValue ref = Call("ref_create", {ObjectValue(owner), Str("text")});
    auto* input = Made<DBGTextInput>(Call("dbg_text_input", {ref}));
    const struct {
        std::string value;
        size_t kept;
    } cases[] = {
        {std::string(1022, 'a') + "\xC3\xA9", 1022},     // a two-byte character across byte 1023
        {std::string(1021, 'a') + "\xE2\x82\xAC", 1021}, // a three-byte one
        {std::string(1020, 'a') + "\xE2\x82\xAC", 1023}, // fits exactly
        {std::string(5000, 'z'), 1023},
        {"short", 5},
    };
    for (const auto& c : cases) {
        RValue v = Str(c.value.c_str());
        owner->SetVariable(Variable_IdForName("text"), ARRAY_INDEX_WHOLE, &v);
        RValue_Release(&v);
        ASSERT_TRUE(input->Refresh());
        EXPECT_EQ(strlen(input->buffer), c.kept) << c.value.size();
        EXPECT_EQ(std::string(input->buffer), c.value.substr(0, c.kept));
    }
}

TEST_F(DebugViewsTest, TextsAndSeparatorsShowTextsOrReferences) {
    auto* text = Made<DBGText>(Call("dbg_text", {Str("hello")}));
    EXPECT_EQ(text->label, "hello");
    EXPECT_EQ(text->reference, DBGREF_NONE);
    EXPECT_EQ(text->fullWidth, 1);
    EXPECT_EQ(Made<DBGText>(Call("dbg_text", {Number(12)}))->label, "12");
    const RValue hp = NumberRef("hp", 3);
    auto* shown = Made<DBGText>(Call("dbg_text", {hp}));
    EXPECT_EQ(shown->label, "hp");
    EXPECT_EQ(shown->reference, RValue_RefIndex(hp));
    const struct {
        RValue alignment;
        float expected;
    } cases[] = {
        {Number(0), 0.0f}, {Number(1), 0.5f}, {Number(2), 1.0f}, {Number(7), 0.0f}, {Undefined(), 0.0f}};
    for (const auto& c : cases) {
        auto* separator = Made<DBGTextSeparator>(Call("dbg_text_separator", {Str("--"), c.alignment}));
        EXPECT_EQ(separator->alignment, c.expected);
    }
    auto* same = Made(Call("dbg_same_line", {}));
    EXPECT_EQ(same->controlClass, DbgControlClass::SameLine);
    EXPECT_EQ(same->fullWidth, 1);
    EXPECT_EQ(Made(Call("dbg_watch", {hp, Str("Health")}))->label, "Health");
}

TEST_F(DebugViewsTest, DropDownsTakeValuesWithLabelsOrAnItemsText) {
    const RValue choice = NumberRef("choice", 0);
    auto* dropDown = Made<DBGDropDown>(Call("dbg_drop_down", {choice, Str("low,mid:5,high"), Str("Level")}));
    EXPECT_EQ(dropDown->label, "Level");
    EXPECT_EQ(dropDown->itemLabels, (std::vector<std::string>{"low", "mid", "high"}));
    EXPECT_EQ(dropDown->itemNumbers, (std::vector<int64_t>{0, 5, 6}));

    auto* labelled =
        Made<DBGDropDown>(Call("dbg_drop_down", {choice, ArrayOf({Number(1), Number(2), Number(3)}),
                                                 ArrayOf({Str("one"), Str("two")}), Str("Pick")}));
    EXPECT_EQ(labelled->itemCount, 3);
    EXPECT_EQ(labelled->itemLabels, (std::vector<std::string>{"one", "two", "3"}));
    EXPECT_EQ(labelled->label, "Pick");
    ASSERT_EQ(labelled->itemValues.kind, VALUE_ARRAY);
    EXPECT_EQ(labelled->itemValues.pArray->items[2].val, 3);
    // Without labels the values name themselves; a third that is no array is the label.
    auto* plain =
        Made<DBGDropDown>(Call("dbg_drop_down", {choice, ArrayOf({Str("a"), Number(4)}), Str("Which")}));
    EXPECT_EQ(plain->itemLabels, (std::vector<std::string>{"a", "4"}));
    EXPECT_EQ(plain->label, "Which");
    EXPECT_EQ(plain->itemValues.pArray->items[0].kind, VALUE_STRING);

    EXPECT_EQ(ErrorOf([&] {
                  Call("dbg_drop_down", {choice, Str("a,b"), ArrayOf({Str("x")})});
              }),
              "dbg_drop_down :: when value array is not provided, label array is not supported.");
    // The values stay through a collection while the control holds them.
    GC_FullCollect();
    EXPECT_EQ(labelled->itemValues.pArray->items[1].val, 2);
}

TEST_F(DebugViewsTest, DeletesExistsAndSetsFindByIdentity) {
    auto* first = Made<DBGView>(Call("dbg_view", {Str("A"), Bool(true)}));
    auto* s1 = Made<DBGSection>(Call("dbg_section", {Str("one")}));
    auto* s2 = Made<DBGSection>(Call("dbg_section", {Str("two"), Bool(false)}));
    auto* s3 = Made<DBGSection>(Call("dbg_section", {Str("three")}));
    auto* control = Made(Call("dbg_watch", {NumberRef("w", 0)}));
    auto* second = Made<DBGView>(Call("dbg_view", {Str("B"), Bool(true)}));
    auto ptr = [](void* p) {
        RValue v;
        RValue_InitPtr(&v, p);
        v.flags = 0;
        return v;
    };
    auto truth = [&](const char* name, RValue arg) {
        const RValue r = Call(name, {arg});
        EXPECT_EQ(r.kind, VALUE_BOOL) << name;
        return r.val != 0;
    };
    EXPECT_FALSE(s2->open);
    EXPECT_TRUE(truth("dbg_control_exists", ptr(control)));
    EXPECT_FALSE(truth("dbg_control_exists", ptr(s1))); // a section is no control
    EXPECT_TRUE(truth("dbg_section_exists", ptr(s2)));
    EXPECT_FALSE(truth("dbg_view_exists", Number(0))); // not a pointer value
    EXPECT_FALSE(truth("dbg_view_exists", ptr(nullptr)));

    // Selecting a section makes its view current.
    EXPECT_TRUE(truth("dbg_set_section", ptr(s2)));
    EXPECT_EQ(DebugViewControl().current, first);
    EXPECT_EQ(first->current, s2);
    EXPECT_FALSE(truth("dbg_set_section", ptr(second)));
    // Deleting the current section makes the next current, or the previous when it was last.
    EXPECT_TRUE(truth("dbg_section_delete", ptr(s2)));
    EXPECT_EQ(first->current, s3);
    EXPECT_TRUE(truth("dbg_section_delete", ptr(s3))); // with its control
    EXPECT_EQ(first->current, s1);
    EXPECT_FALSE(truth("dbg_control_exists", ptr(control)));
    EXPECT_FALSE(truth("dbg_section_delete", ptr(s3)));

    auto* kept = Made(Call("dbg_watch", {NumberRef("k", 0)}));
    EXPECT_TRUE(truth("dbg_control_delete", ptr(kept)));
    EXPECT_FALSE(truth("dbg_control_delete", ptr(kept)));
    EXPECT_TRUE(truth("dbg_set_view", ptr(second)));
    EXPECT_TRUE(truth("dbg_view_delete", ptr(second)));
    EXPECT_EQ(DebugViewControl().current, first); // the previous one
    EXPECT_FALSE(truth("dbg_view_delete", ptr(second)));
    EXPECT_FALSE(truth("dbg_set_view", ptr(second)));
}

TEST_F(DebugViewsTest, ReferenceArgumentsAreCheckedAgainstTheTable) {
    const RValue hp = NumberRef("hp", 1); // capacity 15, one record
    EXPECT_EQ(ErrorOf([&] { Call("dbg_watch", {Ref(REFTYPE_DBGREF, 40)}); }),
              "dbg_watch argument 1 invalid reference to (dbgref) - requested 40 max is 15");
    EXPECT_EQ(ErrorOf([&] { Call("dbg_checkbox", {Ref(REFTYPE_SPRITE, 0)}); }),
              "dbg_checkbox argument 1 incorrect type (sprite) expecting a dbgref");
    // Inside the capacity but naming no record: a null pointer.
    const RValue none = Call("dbg_watch", {Ref(REFTYPE_DBGREF, 5)});
    EXPECT_EQ(none.kind, VALUE_PTR);
    EXPECT_EQ(none.ptr, nullptr);
    EXPECT_EQ(DebugViewControl().first, nullptr); // nothing was placed
    // Sprites pair up to the shorter array.
    const RValue frame = NumberRef("f", 0);
    auto* last =
        Made<DBGSprite>(Call("dbg_sprite", {ArrayOf({hp, hp, hp}), ArrayOf({frame, frame}), Str("S")}));
    ASSERT_NE(last, nullptr);
    int sprites = 0;
    for (DBGControl* c = DebugViewControl().current->current->first; c; c = c->next) ++sprites;
    EXPECT_EQ(sprites, 2);
    EXPECT_EQ(last->width, -1);
}

TEST_F(DebugViewsTest, FontGlyphsAreQueuedNewestFirst) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "skarrow_debug_fonts";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.ttf", std::ios::binary) << "AAAA";
    std::ofstream(folder / "b.ttf", std::ios::binary) << "BB";
    SaveArea_SetRoot(folder.c_str());
    Call("dbg_add_font_glyphs", {Str("a.ttf")});
    Call("dbg_add_font_glyphs", {Str("b.ttf"), Number(14), Number(5)});
    Call("dbg_add_font_glyphs", {Str("missing.ttf")});
    SaveArea_SetRoot("");
    std::filesystem::remove_all(folder);
    const DebugFontRecord* newest = DebugFontQueue_First();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(newest->data), newest->dataSize), "BB");
    EXPECT_EQ(newest->pixelSize, 14);
    EXPECT_EQ(newest->glyphRange, 5);
    ASSERT_NE(newest->next, nullptr);
    EXPECT_EQ(newest->next->dataSize, 4);
    EXPECT_EQ(newest->next->pixelSize, 8);
    EXPECT_EQ(newest->next->glyphRange, -1);
    EXPECT_EQ(newest->next->next, nullptr);
}

TEST_F(DebugViewsTest, OverlayQueriesAnswerFromItsState) {
    const struct {
        bool nav;
        int32_t index;
        double expected;
    } cases[] = {{false, 2, -1}, {true, -1, -3}, {true, 2, 2}};
    for (const auto& c : cases) {
        g_DebugOverlayGamepadNav = c.nav;
        g_DebugOverlayGamepadIndex = c.index;
        EXPECT_EQ(Call("dbg_get_gamepad_input", {}).val, c.expected);
    }
    g_DebugOverlayGamepadNav = true;
    g_DebugOverlayGamepadIndex = -1;
    EXPECT_EQ(Call("is_mouse_over_debug_overlay", {}).kind, VALUE_BOOL);
    EXPECT_EQ(Call("is_keyboard_used_debug_overlay", {}).val, 0);
}

} // namespace
