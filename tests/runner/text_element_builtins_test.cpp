// The text element built-ins from compiled scripts in a running game: presets and count texts,
// setters read back (alignment bits, fonts inside the font table, texts copied and freed unless
// they lie in the data file), creation under layer_textitem_create's texts, lookups, and the
// position and scale setters and getters that take no count check.
#include <gmock/gmock.h>

#include "element_family_fixture.h"

namespace {

using txl::Value;

TXL_FUNC(layer_text_create);
TXL_FUNC(layer_text_destroy);
TXL_FUNC(layer_text_exists);
TXL_FUNC(layer_text_get_id);
TXL_FUNC(layer_text_x);
TXL_FUNC(layer_text_y);
TXL_FUNC(layer_text_angle);
TXL_FUNC(layer_text_xscale);
TXL_FUNC(layer_text_yscale);
TXL_FUNC(layer_text_blend);
TXL_FUNC(layer_text_alpha);
TXL_FUNC(layer_text_font);
TXL_FUNC(layer_text_xorigin);
TXL_FUNC(layer_text_yorigin);
TXL_FUNC(layer_text_origin);
TXL_FUNC(layer_text_text);
TXL_FUNC(layer_text_halign);
TXL_FUNC(layer_text_valign);
TXL_FUNC(layer_text_charspacing);
TXL_FUNC(layer_text_linespacing);
TXL_FUNC(layer_text_paragraphspacing);
TXL_FUNC(layer_text_framew);
TXL_FUNC(layer_text_frameh);
TXL_FUNC(layer_text_wrap);
TXL_FUNC(layer_text_wrapmode);
TXL_FUNC(layer_text_get_font);
TXL_FUNC(layer_text_get_text);
TXL_FUNC(layer_text_get_halign);
TXL_FUNC(layer_text_get_valign);

// Each getter that gives a number: its slot, its name, what it gives for an id that names no text
// element, whether it checks its count, and what it gives for an element just made by
// layer_text_create("Assets", 3, 4, font, "Hello").
#define TEXT_GETTERS(X)                                                                                      \
    X(layer_text_get_x, 0, false, 3)                                                                         \
    X(layer_text_get_y, 0, false, 4)                                                                         \
    X(layer_text_get_xscale, 1, true, 1)                                                                     \
    X(layer_text_get_yscale, 1, true, 1)                                                                     \
    X(layer_text_get_angle, 0, true, 0)                                                                      \
    X(layer_text_get_blend, 16777215, true, 16777215)                                                        \
    X(layer_text_get_alpha, 1, true, 1)                                                                      \
    X(layer_text_get_xorigin, 0, true, 0)                                                                    \
    X(layer_text_get_yorigin, 0, true, 0)                                                                    \
    X(layer_text_get_origin, 0, true, 0)                                                                     \
    X(layer_text_get_charspacing, 0, true, 0)                                                                \
    X(layer_text_get_linespacing, 0, true, 0)                                                                \
    X(layer_text_get_paragraphspacing, 0, true, 0)                                                           \
    X(layer_text_get_framew, -1, true, -1)                                                                   \
    X(layer_text_get_frameh, -1, true, -1)                                                                   \
    X(layer_text_get_wrap, 0, true, 0)                                                                       \
    X(layer_text_get_wrapmode, 0, true, 0)
#define DECLARE_SLOT(name, missing, counted, fresh) TXL_FUNC(name);
TEXT_GETTERS(DECLARE_SLOT)
#undef DECLARE_SLOT

struct Getter {
    const NameSlot& slot;
    const char* name;
    double missing;
    bool counted;
    double fresh;
};
#define GETTER_ROW(name, missing, counted, fresh) {f_##name, #name, missing, counted, fresh},
const Getter kGetters[] = {TEXT_GETTERS(GETTER_ROW)};
#undef GETTER_ROW

class TextElementTest : public ElementFamilyTest {
protected:
    int32_t Create(txl::Script& c) {
        return c.Call(f_layer_text_create, "Assets", 3, 4, font_, "Hello").Int();
    }
    static int32_t CaptionId() { return First("Assets", LAYER_ELEMENT_TEXT)->id; }
};

TEST_F(TextElementTest, GettersGivePresetsForMissingIdsAndWrongCountsAndTheFreshValues) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t id = Create(c);
    for (const Getter& g : kGetters) {
        EXPECT_EQ(c.Call(g.slot, 4242).Real(), g.missing) << g.name << " of no element";
        EXPECT_EQ(c.Call(g.slot, id).Real(), g.fresh) << g.name << " of a new element";
        // Two arguments: a wrong count gives -1 after its error; an unchecked getter reads the field.
        bool reported = false;
        EXPECT_EQ(Suppressed([&] { return c.Call(g.slot, id, 0); }, &reported).Real(),
                  g.counted ? -1 : g.fresh)
            << g.name;
        EXPECT_EQ(reported, g.counted) << g.name;
    }
    // The font, the text and the alignments: the real 0 for no element.
    for (const NameSlot* slot : {&f_layer_text_get_font, &f_layer_text_get_text, &f_layer_text_get_halign,
                                 &f_layer_text_get_valign}) {
        const Value missing = c.Call(*slot, 4242);
        EXPECT_EQ(missing.kind, VALUE_REAL) << slot->name;
        EXPECT_EQ(missing.Real(), 0) << slot->name;
        EXPECT_EQ(ErrorOf([&] { c.Call(*slot); }),
                  std::string(slot->name) + "() - wrong number of arguments");
    }
    EXPECT_TRUE(IsRef(c.Call(f_layer_text_get_font, id), REFTYPE_FONT, font_));
    EXPECT_STREQ(c.Call(f_layer_text_get_text, id).Text(), "Hello");
    const Value halign = c.Call(f_layer_text_get_halign, id);
    EXPECT_EQ(halign.kind, VALUE_INT32);
    EXPECT_EQ(halign.Int(), 0);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_get_alpha, id, 1); }),
              "layer_text_get_alpha() - wrong number of arguments");
}

TEST_F(TextElementTest, SettersStoreWhatTheGettersReadBack) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t id = Create(c);
    struct Case {
        const NameSlot& setter;
        Value value;
        const NameSlot& getter;
        double expected;
        double result; // what the setter itself gives
    };
    const Case cases[] = {
        {f_layer_text_x, 7.5, f_layer_text_get_x, 7.5, 0},
        {f_layer_text_y, -2, f_layer_text_get_y, -2, 0},
        {f_layer_text_xscale, 2, f_layer_text_get_xscale, 2, 0},
        {f_layer_text_yscale, 0.5, f_layer_text_get_yscale, 0.5, 0},
        {f_layer_text_angle, 90, f_layer_text_get_angle, 90, -1},
        {f_layer_text_blend, 0x0000FF, f_layer_text_get_blend, 0x0000FF, -1},
        {f_layer_text_blend, -1, f_layer_text_get_blend, 4294967295.0, -1},
        {f_layer_text_alpha, 0.5, f_layer_text_get_alpha, 0.5, -1},
        {f_layer_text_xorigin, 4, f_layer_text_get_xorigin, 4, -1},
        {f_layer_text_yorigin, 6, f_layer_text_get_yorigin, 6, -1},
        {f_layer_text_origin, 4, f_layer_text_get_origin, 4, -1},
        {f_layer_text_charspacing, 1.5, f_layer_text_get_charspacing, 1.5, -1},
        {f_layer_text_linespacing, 2, f_layer_text_get_linespacing, 2, -1},
        {f_layer_text_paragraphspacing, 3, f_layer_text_get_paragraphspacing, 3, -1},
        {f_layer_text_framew, 200, f_layer_text_get_framew, 200, -1},
        {f_layer_text_frameh, 100, f_layer_text_get_frameh, 100, -1},
        {f_layer_text_wrap, 0.75, f_layer_text_get_wrap, 1, -1},
        {f_layer_text_wrap, 0.25, f_layer_text_get_wrap, 0, -1},
        {f_layer_text_wrapmode, 1, f_layer_text_get_wrapmode, 1, -1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.Call(k.setter, id, k.value).Real(), k.result) << k.setter.name;
        EXPECT_EQ(c.Call(k.getter, id).Real(), k.expected) << k.setter.name;
    }
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_angle, id); }),
              "layer_text_angle() - wrong number of arguments");
}

TEST_F(TextElementTest, AlignmentsKeepTheirOwnBitsOfTheWord) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t id = Create(c);
    const auto word = [&] { return Element<LayerTextElement>(id)->alignment; };
    EXPECT_EQ(c.Call(f_layer_text_halign, id, 2).Real(), 0);
    EXPECT_EQ(c.Call(f_layer_text_valign, id, 1).Real(), 0);
    EXPECT_EQ(word(), 0x102u);
    c.Call(f_layer_text_halign, id, 258);
    EXPECT_EQ(word(), 0x102u) << "the low byte; the vertical alignment kept";
    c.Call(f_layer_text_valign, id, -1);
    EXPECT_EQ(word(), 0xFF02u);
    const Value valign = c.Call(f_layer_text_get_valign, id);
    EXPECT_EQ(valign.kind, VALUE_INT32);
    EXPECT_EQ(valign.Int(), 255);
    EXPECT_EQ(c.Call(f_layer_text_get_halign, id).Int(), 2);
    Element<LayerTextElement>(id)->alignment = 0xABCD0001u; // higher bits from elsewhere
    c.Call(f_layer_text_valign, id, 2);
    EXPECT_EQ(word(), 0x0201u) << "bits 16 to 31 cleared";
    c.Call(f_layer_text_halign, id, 3);
    EXPECT_EQ(word(), 0x0203u);
}

TEST_F(TextElementTest, FontsMustLieInsideTheFontTable) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t id = Create(c);
    Value ref;
    RValue_InitRefValue(&ref, REFTYPE_FONT, font_);
    EXPECT_EQ(c.Call(f_layer_text_font, id, ref).Real(), 0);
    EXPECT_TRUE(IsRef(c.Call(f_layer_text_get_font, id), REFTYPE_FONT, font_));
    const int32_t count = Font_Count();
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_font, id, count); }),
              "layer_text_font argument 2 invalid reference to (font) - requested 1 max is 1");
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_font, id, -1); }),
              "layer_text_font argument 2 invalid reference to (font) - requested -1 max is 1");
    EXPECT_EQ(Element<LayerTextElement>(id)->font_index, font_) << "unchanged";

    // A bad font in creation leaves no element behind, not even a record taken from the pool.
    const int32_t free = ElementPool::FreeCount(LAYER_ELEMENT_TEXT);
    const int32_t next = Layer_NextElementId();
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_create, "Assets", 0, 0, count, "x"); }),
              "layer_text_create argument 4 invalid reference to (font) - requested 1 max is 1");
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_TEXT), free);
    EXPECT_EQ(Layer_NextElementId(), next);
}

TEST_F(TextElementTest, ReplacedTextsAreOwnCopiesAndTheDataFilesTextIsNeverFreed) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t caption = CaptionId();
    const char* fromFile = Element<LayerTextElement>(caption)->text;
    ASSERT_TRUE(IsWadPointer(fromFile));
    EXPECT_STREQ(c.Call(f_layer_text_get_text, caption).Text(), "From the file");
    {
        Value replacement("Replaced");
        EXPECT_EQ(c.Call(f_layer_text_text, caption, replacement).Real(), 0);
    }
    const char* own = Element<LayerTextElement>(caption)->text;
    EXPECT_FALSE(IsWadPointer(own));
    EXPECT_STREQ(own, "Replaced") << "a copy outlives the value it came from";
    EXPECT_STREQ(fromFile, "From the file") << "left in place";
    c.Call(f_layer_text_text, caption, 42); // the old copy is freed (a leak would show under asan)
    EXPECT_STREQ(c.Call(f_layer_text_get_text, caption).Text(), "42");
    c.Call(f_layer_text_destroy, caption);
    Frames(1); // the removal frees the element's copy
    EXPECT_EQ(Layer_FindElement(CurrentRoom, caption), nullptr);
}

TEST_F(TextElementTest, CreationReportsUnderTheTextItemNameAndLookupsFollowTheWalkRules) {
    txl::Script c("texts", nullptr, nullptr);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_create, "Nowhere", 0, 0, font_, "x"); }),
              "layer_textitem_create() - could not find specified layer in current room\n");
    EXPECT_EQ(ErrorOf([&] { c.Call(f_layer_text_create, "Assets", 0, 0, font_); }),
              "layer_textitem_create() - wrong number of arguments");
    const int32_t caption = CaptionId();
    const int32_t id = Create(c);
    const auto* e = Element<LayerTextElement>(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->layer, LayerNamed("Assets"));
    EXPECT_TRUE(e->runtimeReady);
    EXPECT_EQ(e->frame_width, -1);
    EXPECT_EQ(e->frame_height, -1);

    const int32_t sprite = First("Assets", LAYER_ELEMENT_SPRITE)->id;
    EXPECT_EQ(c.Call(f_layer_text_get_id, "Assets", "CAPTION").Real(), caption);
    EXPECT_EQ(c.Call(f_layer_text_get_id, "Assets", "Hero").Real(), -1);
    EXPECT_EQ(c.Call(f_layer_text_get_id, "Nowhere", "Caption").Real(), -1);
    EXPECT_EQ(c.Call(f_layer_text_exists, "Assets", id).Real(), 1);
    EXPECT_EQ(c.Call(f_layer_text_exists, "Assets", sprite).Real(), 0);
    EXPECT_EQ(c.Call(f_layer_text_exists, "Back", id).Real(), 0);
    c.Call(f_layer_text_destroy, id);
    EXPECT_EQ(c.Call(f_layer_text_exists, "Assets", id).Real(), 0) << "waiting for its removal";
    EXPECT_EQ(c.Call(f_layer_text_get_framew, id).Real(), -1);
}

TEST_F(TextElementTest, UncheckedSettersAndGettersCalledShortDoNothing) {
    txl::Script c("texts", nullptr, nullptr);
    const int32_t id = Create(c);
    for (const NameSlot* slot :
         {&f_layer_text_x, &f_layer_text_y, &f_layer_text_xscale, &f_layer_text_yscale}) {
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(c.Call(*slot, id).Real(), 0); }), "<no error>") << slot->name;
        EXPECT_EQ(ErrorOf([&] { c.Call(*slot); }), "<no error>") << slot->name;
    }
    for (const NameSlot* slot : {&f_layer_text_get_x, &f_layer_text_get_y})
        EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(c.Call(*slot).Real(), 0); }), "<no error>") << slot->name;
    const auto* e = Element<LayerTextElement>(id);
    EXPECT_EQ(e->x, 3);
    EXPECT_EQ(e->y, 4);
    EXPECT_EQ(e->xscale, 1);
    EXPECT_EQ(e->yscale, 1);
}

// What a text item node was asked.
float& NodeScale(int axis) {
    static float scale[2];
    return scale[axis];
}

TEST_F(TextElementTest, OnAUILayerANodePlacedElementsScaleIsTheNodes) {
    txl::Script c("texts", nullptr, nullptr);
    NodeScale(0) = NodeScale(1) = 1;
    g_LayerHooks.uiNodeAddOffset = [](LayerElement*, int32_t, float) {};
    g_LayerHooks.uiNodeSetScale = [](LayerElement*, int32_t axis, float scale) { NodeScale(axis) = scale; };
    Layer_CreateLayer(CurrentRoom, 0, "Screen", LAYER_KIND_SCREEN_UI);
    const int32_t id = c.Call(f_layer_text_create, "Screen", 0, 0, font_, "UI").Int();
    int node = 0;
    Element<LayerTextElement>(id)->uiNode = &node;
    c.Call(f_layer_text_xscale, id, 3);
    c.Call(f_layer_text_yscale, id, 4);
    EXPECT_EQ(NodeScale(0), 3);
    EXPECT_EQ(NodeScale(1), 4);
    EXPECT_EQ(c.Call(f_layer_text_get_xscale, id).Real(), 1) << "the element's own scale is unchanged";
    c.Call(f_layer_text_x, id, 9); // no relayout hook: the node still moves, nothing is laid out
    EXPECT_EQ(c.Call(f_layer_text_get_x, id).Real(), 0);
}

} // namespace
