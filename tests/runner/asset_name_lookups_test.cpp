// The text of a ref to an asset carries the asset's name for every table that keeps names.
#include "base/memory_manager.h"
#include "gfx/sprite.h"
#include "loader_fixture.h"
#include "runner/asset_name_lookups.h"
#include "runtime/asset_names.h"
#include "runtime/ref_type.h"
#include "runtime/text_form.h"

namespace {

RValue& NoScript(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}
void Builtin(RValue&, BRObjectBase*, BRObjectBase*, int, RValue*) {}

std::string RefText(int32_t refType, int32_t index) {
    RValue ref;
    RValue_InitRefValue(&ref, refType, index);
    char* text = RValue_TextForm(&ref);
    std::string out = text;
    MemMgr_Free(text);
    return out;
}

TEST(AssetNameLookups, RefsToSpritesAndScriptsCarryTheirNames) {
    ResetLoaderState();
    Runner_RegisterAssetNameLookups();
    Function_Add("show_thing", Builtin, 0, false); // built-in id 0
    Sprite_AddNew("spr_player");
    datafile::DataFileWriter w;
    const CompiledFunctionEntry rows[] = {{"txl_Script_scr_hello", CompiledRow_Script(NoScript), nullptr}};
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(rows, 1));
    w.AddScript("scr_hello");
    TempFolder folder;
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();

    const struct {
        int32_t refType, index;
        const char* text;
    } cases[] = {
        {REFTYPE_SPRITE, 0, "ref sprite spr_player"},
        {REFTYPE_SPRITE, 1, "ref sprite 1"}, // no such sprite
        {REFTYPE_SCRIPT, 100000, "ref script scr_hello"},
        {REFTYPE_SCRIPT, 100001, "ref script 100001"},
        {REFTYPE_SCRIPT, 0, "ref script show_thing"}, // ids below 100000 are built-ins
        {REFTYPE_SCRIPT, 1, "ref script 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(RefText(c.refType, c.index), c.text);

    Sprite_FreeAll();
    ResetLoaderState();
    Game_FreeFileImage();
}

} // namespace
