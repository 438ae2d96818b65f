// The LANG and TAGS chunks: language tables, the tag store and its operations, the asset-tag
// built-ins over it, and damaged chunks.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "runner/language/language.h"
#include "runner/tags/tag_store.h"
#include "runtime/arguments.h"
#include "runtime/array.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"

using ::testing::HasSubstr;

namespace {

using Texts = std::vector<std::string>;

// A game with one object and one room (for names), two languages of three entries, and tags:
// sprite 3 carries "hero" and "red", object 0 "hero", room 0 "level", sprite 5 "red".
datafile::DataFileWriter TagGame() {
    datafile::DataFileWriter w;
    w.AddObject("obj_player");
    w.AddRoom("rm_start");
    w.Data().languages.entries = {"w_yes", "w_no", "w_back"};
    w.Data().languages.languages = {{"English", "GB", {"Yes", "No", "Back"}},
                                    {"Deutsch", "DE", {"Ja", "Nein", "Zurück"}}};
    w.Data().tags.tags = {"hero", "red", "level"};
    w.Data().tags.assets = {{1, 3, {"hero", "red"}}, {0, 0, {"hero"}}, {3, 0, {"level"}}, {1, 5, {"red"}}};
    return w;
}

class LanguageTagsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLoaderState(); }
    void TearDown() override {
        Tags_Free();
        Language_Free();
        ResetLoaderState();
    }
    void Load(const datafile::DataFileWriter& w) {
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    }
    // Operations take arrays of texts they may rewrite: each call gets its own.
    struct TextArray {
        explicit TextArray(const Texts& t) : owned(t) {
            for (const std::string& s : owned) pointers.push_back(s.c_str());
        }
        const char** data() { return pointers.empty() ? nullptr : pointers.data(); }
        int32_t size() const { return static_cast<int32_t>(pointers.size()); }
        Texts owned;
        std::vector<const char*> pointers;
    };
    static bool Add(int32_t index, int32_t kind, const Texts& t) {
        TextArray a(t);
        return Asset_AddTags(index, kind, a.data(), a.size());
    }
    static bool Has(int32_t index, int32_t kind, const Texts& t, bool all) {
        TextArray a(t);
        return Asset_HasTags(index, kind, a.data(), a.size(), all);
    }
    static bool Remove(int32_t index, int32_t kind, const Texts& t) {
        TextArray a(t);
        return Asset_RemoveTags(index, kind, a.data(), a.size());
    }
    static Texts Tags(int32_t index, int32_t kind) {
        Texts out;
        if (const AssetTagList* list = Asset_GetTags(index, kind))
            for (int32_t i = 0; i < list->count; ++i) out.emplace_back(list->items[i]);
        return out;
    }
    static std::vector<int32_t> Ids(const Texts& t, int32_t kind) {
        TextArray a(t);
        std::vector<int32_t> ids;
        Tag_GetAssetIds(a.data(), kind, a.size(), &ids);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    TempFolder folder;
};

TEST_F(LanguageTagsTest, LanguageTablesHoldEveryLanguagesTexts) {
    EXPECT_EQ(Language_Current(), -1);
    Load(TagGame());
    EXPECT_EQ(Language_Current(), 0);
    ASSERT_EQ(Language_Count(), 2);
    ASSERT_EQ(Language_EntryCount(), 3);
    EXPECT_STREQ(Language_EntryName(2), "w_back");
    const LanguageRecord* german = Language_Get(1);
    ASSERT_NE(german, nullptr);
    EXPECT_STREQ(german->name, "Deutsch");
    EXPECT_STREQ(german->region, "DE");
    ASSERT_EQ(german->texts.size(), 3u);
    EXPECT_STREQ(german->texts[0], "Ja");
    EXPECT_STREQ(german->texts[2], "Zurück");
    EXPECT_STREQ(Language_Get(0)->texts[1], "No");
    EXPECT_EQ(Language_Get(2), nullptr);
}

TEST_F(LanguageTagsTest, TagsOfAnotherVersionAreRefused) {
    datafile::DataFileWriter w = TagGame();
    w.Data().tags.version = 2;
    ConsoleCapture console;
    EXPECT_FALSE(LoadFile(folder.Write("data.win", w.Build())));
    EXPECT_TRUE(console.Has("unknown TAGS_VERSION:2 expected:1\n"));
    EXPECT_EQ(Tags_Count(), 0);
}

TEST_F(LanguageTagsTest, TheStoreAddsTestsRemovesAndFindsTags) {
    Load(TagGame());
    EXPECT_EQ(Tags(3, 1), (Texts{"hero", "red"}));
    // Loaded tags are the file's texts: an asset's tag is the interned tag itself.
    EXPECT_EQ(Asset_GetTags(3, 1)->items[0], Asset_GetTags(0, 0)->items[0]);

    // The same new tag twice in one call is added once; again, nothing is added.
    EXPECT_TRUE(Add(7, 1, {"blue", "blue"}));
    EXPECT_EQ(Tags(7, 1), (Texts{"blue"}));
    EXPECT_FALSE(Add(7, 1, {"blue"}));
    // An empty text is no tag.
    EXPECT_FALSE(Add(7, 1, {""}));
    EXPECT_EQ(Tags(7, 1), (Texts{"blue"}));
    EXPECT_FALSE(Add(-1, 1, {"x"}));

    // Tests: unknown texts, no texts, all against any.
    EXPECT_TRUE(Has(3, 1, {"hero", "red"}, true));
    EXPECT_FALSE(Has(3, 1, {"hero", "nowhere"}, true));
    EXPECT_FALSE(Has(3, 1, {"nowhere"}, false));
    EXPECT_TRUE(Has(3, 1, {"level", "red"}, false));
    EXPECT_FALSE(Has(3, 1, {"level", "red"}, true));
    EXPECT_TRUE(Has(3, 1, {}, true));
    EXPECT_FALSE(Has(3, 1, {}, false));
    EXPECT_FALSE(Has(99, 1, {"hero"}, false)); // no list

    // Removing the first of three moves the third into its place.
    ASSERT_TRUE(Add(3, 1, {"level"}));
    EXPECT_EQ(Tags(3, 1), (Texts{"hero", "red", "level"}));
    EXPECT_TRUE(Remove(3, 1, {"hero"}));
    EXPECT_EQ(Tags(3, 1), (Texts{"level", "red"}));
    EXPECT_FALSE(Remove(3, 1, {"hero", "nowhere"}));
    EXPECT_TRUE(Asset_ClearTags(3, 1));
    EXPECT_TRUE(Tags(3, 1).empty());
    EXPECT_FALSE(Asset_ClearTags(99, 1));

    // Finding assets: every kind, one kind; names where the asset has one.
    EXPECT_EQ(Ids({"red", "hero"}, -1), (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(Ids({"red"}, 1), (std::vector<int32_t>{5}));
    EXPECT_EQ(Ids({"hero"}, 0), (std::vector<int32_t>{0}));
    EXPECT_TRUE(Ids({"nowhere"}, -1).empty());
    TextArray both({"hero", "level"});
    std::vector<const char*> names;
    ASSERT_TRUE(Tag_GetAssets(both.data(), both.size(), &names));
    Texts named(names.begin(), names.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (Texts{"obj_player", "rm_start"}));
    TextArray none({"nowhere"});
    EXPECT_FALSE(Tag_GetAssets(none.data(), none.size(), &names));
}

// A value the test owns: released when it goes, moved without a copy of its payload.
struct Owned {
    RValue v;
    Owned() { RValue_InitUndefined(&v); }
    Owned(Owned&& o) noexcept : v(o.v) { RValue_InitUndefined(&o.v); }
    Owned(const Owned&) = delete;
    ~Owned() { RValue_Release(&v); }
};

// The built-ins, called as compiled code calls them.
class AssetTagBuiltinsTest : public LanguageTagsTest {
protected:
    void SetUp() override {
        LanguageTagsTest::SetUp();
        Load(TagGame());
    }
    // Calls a built-in -> its result; a raised error's message in *error.
    static Owned Call(const char* name, std::vector<Owned>& args, std::string* error = nullptr) {
        Owned result;
        const int32_t id = Function_Find(name);
        EXPECT_GE(id, 0) << name;
        const BuiltinFunctionRecord* record = Function_Record(id);
        std::vector<RValue> values;
        for (Owned& a : args) values.push_back(a.v);
        try {
            CurrentBuiltinScope scope(record);
            record->function(result.v, nullptr, nullptr, static_cast<int32_t>(values.size()),
                             values.empty() ? nullptr : values.data());
        } catch (const BRTXLException& e) {
            if (error)
                *error = e.message();
            else
                ADD_FAILURE() << name << ": " << e.message();
        }
        return result;
    }
    static Owned Text(const char* text) {
        Owned o;
        RValue_SetString(&o.v, text);
        return o;
    }
    static Owned Number(double d) {
        Owned o;
        RValue_InitReal(&o.v, d);
        return o;
    }
    static Owned Ref(int32_t type, int32_t index) {
        Owned o;
        RValue_InitRefValue(&o.v, type, index);
        return o;
    }
    static Owned List(const Texts& texts) {
        Owned o;
        o.v.kind = VALUE_ARRAY;
        o.v.flags = 0;
        o.v.pArray = Array_Create();
        if (g_ArrayCopyOnWrite) ++o.v.pArray->refCount;
        for (size_t i = 0; i < texts.size(); ++i) {
            Owned element = Text(texts[i].c_str());
            Array_SetElementDirect(&o.v, &element.v, nullptr, static_cast<int32_t>(i));
        }
        return o;
    }
    static Texts Strings(const Owned& array) {
        Texts out;
        for (int32_t i = 0; array.v.pArray && i < array.v.pArray->length; ++i)
            out.emplace_back(RValue_GetCString(&array.v.pArray->items[i]));
        return out;
    }
    template <class... V>
    static std::vector<Owned> Args(V&&... values) {
        std::vector<Owned> args;
        (args.push_back(std::forward<V>(values)), ...);
        return args;
    }
};

TEST_F(AssetTagBuiltinsTest, AssetArgumentsAreNamesReferencesOrIndexesWithAKind) {
    // A number needs the kind argument.
    std::string error;
    auto args = Args(Number(3));
    Call("asset_get_tags", args, &error);
    EXPECT_EQ(error, "asset_get_tags() - asset type argument is required for numeric asset indexes");
    args = Args(Number(3), Number(1));
    EXPECT_EQ(Strings(Call("asset_get_tags", args)), (Texts{"hero", "red"}));

    // A name: its kind is found; a kind argument naming another kind is refused.
    args = Args(Text("obj_player"));
    EXPECT_EQ(Strings(Call("asset_get_tags", args)), (Texts{"hero"}));
    args = Args(Text("rm_start"), Number(0));
    Call("asset_get_tags", args, &error);
    EXPECT_EQ(error,
              "asset_get_tags() - asset 'rm_start' is a room, but optional asset type argument specified a "
              "object");
    args = Args(Text("no_such_asset"));
    EXPECT_TRUE(Strings(Call("asset_get_tags", args)).empty());

    // A reference gives both.
    args = Args(Ref(REFTYPE_SPRITE, 5));
    EXPECT_EQ(Strings(Call("asset_get_tags", args)), (Texts{"red"}));

    args = Args(Number(1), Number(2), Number(3), Number(4));
    Call("asset_add_tags", args, &error);
    EXPECT_EQ(error, "asset_add_tags() - wrong number of arguments");
}

TEST_F(AssetTagBuiltinsTest, TagArgumentsAreTextsOrArraysOfTexts) {
    // A tag that exists nowhere makes the all-test false; the any-test still finds "hero".
    auto args = Args(Number(3), List({"hero", "nowhere"}), Number(1));
    EXPECT_EQ(Call("asset_has_tags", args).v.val, 0.0);
    args = Args(Number(3), List({"hero", "nowhere"}), Number(1));
    EXPECT_EQ(Call("asset_has_any_tag", args).v.val, 1.0);
    args = Args(Text("obj_player"), Text("fast"));
    EXPECT_EQ(Call("asset_add_tags", args).v.val, 1.0);
    args = Args(Text("obj_player"), Text("fast"));
    EXPECT_EQ(Call("asset_add_tags", args).v.val, 0.0);

    // Neither text nor array: printed, the starting result.
    ConsoleCapture console;
    args = Args(Text("obj_player"), Number(4));
    EXPECT_EQ(Call("asset_has_tags", args).v.val, 0.0);
    EXPECT_TRUE(console.Has("asset_has_tag: parameter 2 should be string or array of strings\n"));

    // References of the kind asked for; with -1 each carries its own kind.
    args = Args(List({"red", "hero"}), Number(1));
    Owned sprites = Call("tag_get_asset_ids", args);
    ASSERT_EQ(sprites.v.pArray->length, 2);
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(RValue_RefType(sprites.v.pArray->items[i]), REFTYPE_SPRITE);
    args = Args(Text("hero"), Number(-1));
    Owned every = Call("tag_get_asset_ids", args);
    ASSERT_EQ(every.v.pArray->length, 2);
    std::vector<int32_t> types;
    for (int32_t i = 0; i < 2; ++i) types.push_back(RValue_RefType(every.v.pArray->items[i]));
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int32_t>{REFTYPE_OBJECT, REFTYPE_SPRITE}));
    args = Args(Text("level"));
    EXPECT_EQ(Strings(Call("tag_get_assets", args)), (Texts{"rm_start"}));
}

// Damaged LANG and TAGS chunks: an error naming what is wrong, and a failed load.
TEST_F(LanguageTagsTest, DamagedChunksAreRefused) {
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    const Case cases[] = {
        {"too many languages", [](auto& b) { SetWord(b, ChunkData(b, "LANG") + 4, 0x40000000); },
         "do not fit in the chunk"},
        {"too many entries", [](auto& b) { SetWord(b, ChunkData(b, "LANG") + 8, 0x7FFFFFFF); },
         "do not fit in the chunk"},
        {"language text outside",
         [](auto& b) { SetWord(b, ChunkData(b, "LANG") + 12 + 4 * 3 + 8, 0xFFFFFFF0); },
         "LANG: the text at offset"},
        {"too many tags", [](auto& b) { SetWord(b, ChunkData(b, "TAGS") + 4, 1000); }, "tags do not fit"},
        {"tag text outside", [](auto& b) { SetWord(b, ChunkData(b, "TAGS") + 8, 0xFFFFFFF0); },
         "TAGS: a tag at offset"},
        {"asset record outside", [](auto& b) { SetWord(b, ChunkData(b, "TAGS") + 8 + 12 + 4, 0xFFFFFFF0); },
         "asset record"},
        {"asset tags past the file",
         [](auto& b) { SetWord(b, Word(b, ChunkData(b, "TAGS") + 8 + 12 + 4) + 4, 0x40000000); },
         "run past the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLoaderState();
        std::vector<uint8_t> bytes = TagGame().Build();
        c.damage(bytes);
        ConsoleCapture console;
        EXPECT_FALSE(LoadFile(folder.Write("bad.win", bytes)));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

} // namespace
