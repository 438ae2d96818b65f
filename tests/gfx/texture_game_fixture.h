// A written game with texture pages and groups, loaded on the null GPU, its page files in a
// temporary folder that is the current directory (the first read location) while the test runs.
//
// TXTR pages: 0 a 4 x 4 magenta "RAW " image in the data file (the fallback texture, group
// "Default"); 1, 2 the dynamic group "dyn" (files "dyn_0.png", "dyn_1.png", 8 x 8 red and green);
// 3 the dynamic group "dirgroup" in the folder "pages" ("pages/dirgroup_0.png", blue); 4 the dynamic
// group "__BR__internal" ("__BR__internal_0.png"); 5 no group ("texture_5.brtex", a PNG); 6 the
// dynamic group "missing", whose file does not exist. TPAG entry 0 lies on page 0, entry 1 on page 1.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/job_manager.h"
#include "gfx/embedded_images.h"
#include "gfx/texture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx_fixture.h"
#include "image_fixtures.h"
#include "runner/loader_fixture.h"

namespace gfx_test {

enum Group : int32_t { kDefault = 0, kDyn = 1, kDirGroup = 2, kInternal = 3, kMissing = 4 };

inline std::vector<uint8_t> SolidPng(int size, uint32_t rgba) {
    std::vector<uint8_t> texels(size_t(size) * size * 4);
    for (size_t i = 0; i < texels.size(); i += 4) memcpy(&texels[i], &rgba, 4);
    return fixtures::EncodePngRgba(size, size, texels);
}

inline std::vector<uint8_t> RawImage(uint32_t width, uint32_t height, uint32_t rgba) {
    std::vector<uint8_t> bytes(16 + 4ull * width * height);
    memcpy(bytes.data(), "RAW ", 4);
    const uint32_t header[3] = {width, height, 0};
    memcpy(bytes.data() + 4, header, sizeof header);
    for (size_t at = 16; at < bytes.size(); at += 4) memcpy(&bytes[at], &rgba, 4);
    return bytes;
}

class TextureGameTest : public GfxTest {
protected:
    void SetUp() override {
        StartDisplay("null");
        if (IsSkipped()) return;
        JobManager_Create();
        TextureLoadManager& m = TheTextureLoadManager();
        m.autoload = 1;
        m.async = 1;
        m.placeholderSprite = -1;
        ResetLoaderState();
        ASSERT_NE(getcwd(savedDirectory_, sizeof savedDirectory_), nullptr);
        ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    }

    void TearDown() override {
        Game_FreeFileImage(); // pages, groups and the manager's requests go with the image
        ResetLoaderState();
        if (*savedDirectory_) {
            EXPECT_EQ(chdir(savedDirectory_), 0);
        }
        for (const std::string& name : extraFiles_) unlink(name.c_str());
        rmdir((folder.Path() + "/pages").c_str());
        TextureLoadManager& m = TheTextureLoadManager();
        m.autoload = 1;
        m.async = 1;
        m.placeholderSprite = -1;
        GfxTest::TearDown();
    }

    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w;
        w.SetCompiledFunctions({"txl_Script_scr_a"});
        w.AddScript("scr_a");
        w.AddTexture({0, 0, 4, 4, 0, RawImage(4, 4, Rgba(255, 0, 255))});
        for (int i = 0; i < 6; ++i) w.AddTexture({0, 0, 8, 8, uint32_t(i == 1 ? 1 : 0), {}});
        w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
        w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 1});
        w.AddEmbeddedImage("__fallbacktexture_4", 0);
        w.AddTextureGroup({"Default", "", ".png", 0, {0}, {}, {}, {}, {}});
        w.AddTextureGroup(
            {"dyn", "", ".png", 1, {1, 2}, {}, {}, {}, {{0, SolidPng(8, kRed)}, {1, SolidPng(8, kGreen)}}});
        w.AddTextureGroup({"dirgroup", "pages", ".png", 1, {3}, {}, {}, {}, {{0, SolidPng(8, kBlue)}}});
        w.AddTextureGroup({"__BR__internal", "", ".png", 1, {4}, {}, {}, {}, {{0, SolidPng(8, kWhite)}}});
        w.AddTextureGroup({"missing", "", ".png", 1, {6}, {}, {}, {}, {}});
        return w;
    }

    // Writes the game, its page files and "texture_5.brtex", then loads it.
    void Load(const datafile::DataFileWriter& w) {
        std::string error;
        ASSERT_TRUE(w.WritePageFiles(folder.Path(), error)) << error;
        for (const datafile::TextureGroupDef& g : w.Data().textureGroups) {
            for (const datafile::PageFileDef& f : g.files) {
                extraFiles_.push_back(folder.Path() + "/" + (g.directory.empty() ? "" : g.directory + "/") +
                                      g.name + "_" + std::to_string(f.number) + g.extension);
            }
        }
        folder.Write("texture_5.brtex", SolidPng(8, Rgba(10, 20, 30)));
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    }

    // The table index of TXTR page n.
    static int32_t Page(int n) { return g_DataFile.textureIds[n]; }
    static TexturePage* Find(int n) { return TexturePage_Find(Page(n)); }
    static bool HasOwnTexture(int n) { return Find(n) && Find(n)->texture && !Find(n)->borrowed; }

    // n frames of the manager: the background jobs queued so far finish (on the pool, or here as
    // in the frame's wait), then the requests step once.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            FinishJobs();
            TheTextureLoadManager().Update();
        }
    }
    static void FinishJobs() {
        while (g_pJobManager->PendingJobs() > 0) {
            g_pJobManager->RunMainThreadJobs(0);
            std::this_thread::yield();
        }
    }
    // Frames until no request is left (at most `limit`) -> the frames it took.
    static int Settle(int limit = 20) {
        TextureLoadManager& m = TheTextureLoadManager();
        int frames = 0;
        while ((m.textureRequests.count || m.groupRequests.count) && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    // The address of TPAG entry i in the loaded file, as a script holds it.
    static intptr_t Entry(uint32_t i) {
        const FileView& v = g_DataFile.view;
        return reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4 + 4ull * i));
    }

    TempFolder folder;

private:
    char savedDirectory_[PATH_MAX] = {};
    std::vector<std::string> extraFiles_;
};

} // namespace gfx_test
