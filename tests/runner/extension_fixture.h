// What the extension tests share: the project's test library copied into a save area of its own
// (as "libtest_extension.so", the name the runner's patterns find for "test_extension.dll"), its
// recorded state, and data files whose header pass loads their extension packages.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "io/file_read.h"
#include "loader_fixture.h"
#include "runner/extension/br_runner_interface.h"
#include "runner/extension/extension.h"
#include "runner/options.h"

// The library's own record of what it received (test_extension/test_extension.cpp).
struct TestExtensionState {
    int addCalls;
    double addA, addB;
    int echoCalls;
    bool echoGotNull;
    char echoLast[256];
    int mixedCalls;
    double mixedNumber;
    bool mixedTextNull;
    int valueCalls;
    int valueArgc;
    int initialiseCalls;
    unsigned long long tableSize;
    int registerCalls;
    void* registered[4];
    int initCalls;
    int finalCalls;
    int preGraphicsCalls;
    char preGraphicsArgument[256];
    BRRunnerInterface table;
};

// The save area holding the library for the whole test binary; the test keeps the library loaded,
// so its state lives across tests (each test resets it).
class ExtensionLibrary {
public:
    static ExtensionLibrary& Get() {
        static ExtensionLibrary library; // its folder goes at exit; the library stays loaded till then
        return library;
    }
    const std::string& Folder() const { return folder_.Path(); }
    std::string Path() const { return folder_.Path() + "/libtest_extension.so"; }
    TestExtensionState* State() const { return state_; }
    void Reset() const { reset_(); }

private:
    ExtensionLibrary() {
        std::ifstream in(SKARROW_TEST_EXTENSION, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        folder_.Write("libtest_extension.so", bytes);
        handle_ = dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL);
        state_ = reinterpret_cast<TestExtensionState* (*)()>(dlsym(handle_, "TestExtension_State"))();
        reset_ = reinterpret_cast<void (*)()>(dlsym(handle_, "TestExtension_Reset"));
    }
    TempFolder folder_;
    void* handle_ = nullptr;
    TestExtensionState* state_ = nullptr;
    void (*reset_)() = nullptr;
};

class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        SaveArea_SetRoot(ExtensionLibrary::Get().Folder().c_str());
        ExtensionLibrary::Get().Reset();
        state_ = ExtensionLibrary::Get().State();
    }
    void TearDown() override {
        Extension_Free();
        g_NoExtensionBinding = false;
        g_Wallpaper = false;
        g_Steam = false;
        SaveArea_SetRoot("");
        Game_FreeFileImage();
        ResetLoaderState();
    }

    // A game whose package "TestExt" binds the library's functions (ids 1 to 8).
    static datafile::DataFileWriter NewGame() {
        datafile::DataFileWriter w;
        w.Gen8().projectName = "ExtensionTest";
        return w;
    }
    static datafile::ExtensionDef& AddTestPackage(datafile::DataFileWriter& w) {
        datafile::ExtensionDef& package = w.AddExtension("TestExt");
        package.version = "2.5.1";
        datafile::ExtensionFileDef& file = package.File("test_extension.dll");
        file.Function("ext_add", 1, {2, 2});
        file.Function("ext_echo", 2, {1}, 1);
        file.Function("ext_value", 3, {2, 2, 2});
        file.Function("RegisterCallbacks", 4, {2, 2, 2, 2});
        file.Function("ext_mixed", 5, {2, 1});
        file.Function("ext_six_plain", 6, {2, 2, 2, 2, 2, 1});
        file.Function("ext_six_value", 7, {2, 2, 2, 2, 2, 1});
        file.Function("ext_twenty", 8, std::vector<int32_t>(20, 2));
        return package;
    }

    // Writes the game and runs the header pass over it (EXTN is loaded and bound there).
    bool LoadHeader(const datafile::DataFileWriter& w) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!w.TryBuild(bytes, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return RunnerLoadGame(data_.Write("data.win", bytes).c_str()) &&
               Runner_HeaderPass(Game_FileImage(), Game_FileSize());
    }

    TempFolder data_;
    TestExtensionState* state_ = nullptr;
};
