// Drawing tests on a written game: a display, the loader's state reset around each test, and games
// of one script written into a temporary folder and loaded whole.
#pragma once

#include <cstdint>
#include <vector>

#include "draw_fixture.h"
#include "gfx/tpage_entry.h"
#include "runner/loader_fixture.h"
#include "runner/one_script_code.h"

namespace draw_test {

class GameDrawTest : public DrawTest {
protected:
    void SetUp() override { StartGame("null"); }
    void TearDown() override {
        Game_FreeFileImage();
        ResetLoaderState();
        DrawTest::TearDown();
    }

    // The display on the backend ("null" or "gl") and the loader ready for a game.
    void StartGame(const char* backend) {
        StartDisplay(backend);
        if (IsSkipped()) return;
        ResetLoaderState();
        Runner_SetCompiledCode(&OneScriptCode());
    }
    // The loaded game dropped and the loader ready for the next one (tables of damaged files).
    static void RestartLoader() {
        Game_FreeFileImage();
        ResetLoaderState();
        Runner_SetCompiledCode(&OneScriptCode());
    }
    // A game of the one script and a 128 x 32 texture page; the test adds the rest.
    static datafile::DataFileWriter NewGame() {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions(datafile::CompiledNamesOfRows(OneScriptCode().functions, 1));
        w.AddScript("scr_a");
        w.AddTexture({0, 0, 128, 32, 0, RawImage(128, 32)});
        return w;
    }
    bool Load(const std::vector<uint8_t>& bytes) { return LoadFile(folder.Write("data.win", bytes)); }
    // TPAG entry i of the loaded file.
    static TPageEntry* FileEntry(uint32_t i) {
        const FileView& v = g_DataFile.view;
        return reinterpret_cast<TPageEntry*>(v.Base() + v.U32(g_DataFile.tpag + 4 + 4ull * i));
    }

    TempFolder folder;
};

} // namespace draw_test
