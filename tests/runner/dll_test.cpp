// Library loading and library functions: the file-name patterns, the load-failure line and its
// inspection of the file, external_define / external_call / external_free, and the pre-graphics
// initialisation hook.
#include <gmock/gmock.h>

#include <cstring>

#include "extension_fixture.h"
#include "runner/extension/dll_function.h"
#include "runner/extension/dll_inspect.h"
#include "runner/extension/dll_load.h"
#include "runner/extension/extension_builtins.h"
#include "runtime/error_report.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

RValue Number(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
}
RValue Text(const char* text) {
    RValue v;
    RValue_InitUndefined(&v);
    RValue_SetString(&v, text);
    return v;
}

// Values that own their payloads.
struct Args {
    std::vector<RValue> items;
    Args(std::initializer_list<RValue> values) : items(values) {}
    Args(Args&& other) noexcept : items(std::move(other.items)) { other.items.clear(); }
    Args(const Args&) = delete;
    ~Args() {
        for (RValue& v : items) RValue_Release(&v);
    }
};

// Runs a built-in -> the text of the error it raised, "" when none.
std::string Raised(void (*builtin)(RValue&, BRObjectBase*, BRObjectBase*, int, RValue*), Args& args,
                   RValue* result) {
    try {
        builtin(*result, nullptr, nullptr, static_cast<int>(args.items.size()), args.items.data());
    } catch (const RuntimeErrorException& e) {
        return e.message();
    }
    return "";
}

// A PE file of 128 bytes: "MZ", the PE header at 64, the machine after it.
std::vector<uint8_t> PeImage(uint16_t machine) {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[60] = 64;
    memcpy(&bytes[64], "PE\0\0", 4);
    bytes[68] = static_cast<uint8_t>(machine);
    bytes[69] = static_cast<uint8_t>(machine >> 8);
    return bytes;
}

std::vector<std::string> g_Tried;
platform::LibraryHandle RecordOpen(const char* path) {
    g_Tried.push_back(path);
    return nullptr;
}

using DllTest = ExtensionTest;

TEST_F(DllTest, APatternsNamesAreTriedInOrder) {
    g_Tried.clear();
    DLL_SetOpenFunction(&RecordOpen);
    char path[1024];
    EXPECT_EQ(DLL_LoadLibrary("Steam.Works.dll", path, sizeof path), nullptr);
    DLL_SetOpenFunction(nullptr);
    EXPECT_STREQ(path, "Steam.Works.dll");
    EXPECT_THAT(g_Tried, ElementsAre("Steam.Works.dll", "libSteam.Works.dll", "Steam.Works_x64.dll",
                                     "libSteam.Works_x64.dll", "Steam.Works_arm.dll",
                                     "libSteam.Works_arm.dll", "Steam.Works_arm64.dll",
                                     "libSteam.Works_arm64.dll", "libSteam.Works.so", "Steam.Works.so"));

    // A name without a '.' is tried as given only.
    g_Tried.clear();
    DLL_SetOpenFunction(&RecordOpen);
    DLL_LoadLibrary("plain", path, sizeof path);
    DLL_SetOpenFunction(nullptr);
    EXPECT_THAT(g_Tried, ElementsAre("plain"));
}

TEST_F(DllTest, ALibraryFoundUnderAPatternKeepsThePathOfTheGivenName) {
    char path[1024];
    platform::LibraryHandle module = DLL_LoadLibrary("test_extension.dll", path, sizeof path);
    EXPECT_NE(module, nullptr);
    EXPECT_STREQ(path, "test_extension.dll");
    // The library's own name resolves into the save area.
    DLL_LoadLibrary("libtest_extension.so", path, sizeof path);
    EXPECT_EQ(std::string(path), ExtensionLibrary::Get().Path());
}

TEST_F(DllTest, AFailedLoadSaysWhyForThePathOfTheGivenName) {
    TempFolder area;
    SaveArea_SetRoot(area.Path().c_str());
    area.Write("old.dll", PeImage(0x014c));
    fclose(fopen((area.Path() + "/empty.dll").c_str(), "wb"));
    ConsoleCapture console;
    char path[1024];

    EXPECT_EQ(DLL_LoadLibrary("old.dll", path, sizeof path), nullptr);
    EXPECT_EQ(std::string(path), area.Path() + "/old.dll");
    EXPECT_THAT(console.text,
                HasSubstr("LoadLibraryW(\"" + area.Path() + "/old.dll\") failed with error code "));
    EXPECT_THAT(console.text, HasSubstr("invalid ELF header\"). Machine type mismatch - DLL is type 332 "
                                        "(x86/I386), game is type 34404 (x64/AMD64).\n"));

    DLL_LoadLibrary("missing.dll", path, sizeof path);
    EXPECT_THAT(console.text,
                HasSubstr("LoadLibraryW(\"missing.dll\") failed with error code 2 (\"missing.dll: "
                          "cannot open shared object file: No such file or directory\"). File "
                          "doesn't exist.\n"));
    DLL_LoadLibrary("empty.dll", path, sizeof path);
    EXPECT_THAT(console.text, HasSubstr("). The file is empty.\n"));
    unlink((area.Path() + "/empty.dll").c_str());

    g_Wallpaper = true;
    EXPECT_EQ(DLL_LoadLibrary("test_extension.dll", path, sizeof path), nullptr);
    EXPECT_THAT(console.text, HasSubstr("Unable to load DLL test_extension.dll in Live Wallpaper\n"));
}

TEST(DllInspect, ReasonsFollowTheWindowsLoadersChecks) {
    auto bytes = [](std::initializer_list<uint8_t> head, size_t size) {
        std::vector<uint8_t> b(size, 0);
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    };
    std::vector<uint8_t> hugeOffset = PeImage(0x8664);
    hugeOffset[60] = 0xF0;
    hugeOffset[61] = hugeOffset[62] = hugeOffset[63] = 0xFF; // 0xFFFFFFF0: + 18 wraps in 32 bits
    std::vector<uint8_t> badHeader = PeImage(0x8664);
    badHeader[65] = 'X';

    struct Case {
        std::vector<uint8_t> image;
        const char* reason;
    };
    const Case cases[] = {
        {{}, "The file is empty."},
        {bytes({'M', 'Z'}, 64), "The file is too small to be a valid DLL."},
        {bytes({0x7f, 'E', 'L', 'F'}, 200), ""},
        {bytes({0xcf, 0xfa, 0xed, 0xfe}, 200), "The file is not a valid DLL (expected a 0x5a4d signature, "
                                               "got 0xfacf). Looks like a Mac binary (DyLib)."},
        {bytes({'#', '!'}, 200), "The file is not a valid DLL (expected a 0x5a4d signature, got 0x2123)."},
        {hugeOffset,
         "The file is not a valid DLL (file size of 128B is too small to fit a PE header at reported "
         "offset 4294967280)."},
        {badHeader,
         "The file is not a valid DLL (expected PE header at offset 64 to start with 0x00004550, got "
         "0x00005850)."},
        {PeImage(0x8664), ""},
        {PeImage(0xaa64),
         "Machine type mismatch - DLL is type 43620 (ARM64), game is type 34404 (x64/AMD64)."},
        {PeImage(0x1234),
         "Possible machine type mismatch - DLL is type 4660 (Unknown), game is type 34404 (x64/AMD64)."},
    };
    for (const Case& c : cases) EXPECT_EQ(DLL_InspectImage(c.image.data(), c.image.size()), c.reason);

    TempFolder folder;
    EXPECT_EQ(DLL_InspectFile((folder.Path() + "/none.dll").c_str()), "File doesn't exist.");
    EXPECT_EQ(DLL_InspectFile(folder.Path().c_str()), "Path points to a directory, not a file.");
    EXPECT_STREQ(PE_MachineName(0x01c4), "ARMNT");
}

TEST_F(DllTest, ExternalDefineChecksItsArguments) {
    ConsoleCapture console;
    ScopedRValue result;
    struct Case {
        Args args;
        const char* error;
    };
    std::vector<Case> cases;
    cases.push_back({{Text("test_extension.dll"), Text("ext_add"), Number(0), Number(0)},
                     "Wrong number of arguments to external_define()"});
    cases.push_back(
        {{Text("test_extension.dll"), Text("ext_add"), Number(0), Number(0), Number(2), Number(0)},
         "Wrong number of arguments to external_define()"});
    {
        Args seventeen{Text("test_extension.dll"), Text("ext_add"), Number(0), Number(0), Number(17)};
        for (int i = 0; i < 17; ++i) seventeen.items.push_back(Number(0));
        cases.push_back({std::move(seventeen), "DLL functions can have at most 16 arguments"});
    }
    cases.push_back({{Text("test_extension.dll"), Text("ext_add"), Number(0), Number(0), Number(5), Number(0),
                      Number(0), Number(1), Number(0), Number(0)},
                     "DLL functions with more than 4 arguments cannot have string arguments"});
    cases.push_back({{Text("test_extension.dll"), Text("no_such_export"), Number(0), Number(0), Number(0)},
                     "Error defining an external function."});
    for (Case& c : cases) EXPECT_EQ(Raised(&F_ExternalDefine, c.args, &result), c.error);
    EXPECT_THAT(console.text,
                HasSubstr("Could not find function \"no_such_export\" in \"test_extension.dll\" "
                          "with argument types [].\n"));
}

TEST_F(DllTest, ExternalFunctionsAreDefinedOnceCalledAndFreed) {
    ScopedRValue result;
    Args add{
        Text("test_extension.dll"), Text("ext_add"), Number(0), Number(0), Number(2), Number(0), Number(0)};
    ASSERT_EQ(Raised(&F_ExternalDefine, add, &result), "");
    const double index = result.val;
    // The same library and export again: the same index.
    ASSERT_EQ(Raised(&F_ExternalDefine, add, &result), "");
    EXPECT_EQ(result.val, index);

    Args call{Number(index), Number(20), Number(22)};
    Raised(&F_ExternalCall, call, &result);
    EXPECT_EQ(result.val, 42);
    Args negative{Number(-1)};
    Raised(&F_ExternalCall, negative, &result);
    EXPECT_EQ(result.val, -1);

    // -ext: no call, the result stays 0.
    g_NoExtensionBinding = true;
    Raised(&F_ExternalCall, call, &result);
    EXPECT_EQ(result.val, 0);
    EXPECT_EQ(state_->addCalls, 1);
    g_NoExtensionBinding = false;

    Args echo{Text("test_extension.dll"), Text("ext_echo"), Number(0), Number(1), Number(1), Number(1)};
    ASSERT_EQ(Raised(&F_ExternalDefine, echo, &result), "");
    Args echoCall{Number(result.val), Text("abc")};
    Raised(&F_ExternalCall, echoCall, &result);
    EXPECT_STREQ(RValue_GetCString(&result), "echo:abc");

    // Freed: every function of the library answers 0; defined again, it answers once more.
    Args library{Text("test_extension.dll")};
    Raised(&F_ExternalFree, library, &result);
    EXPECT_EQ(DLL_Get(static_cast<int32_t>(index))->module, nullptr);
    Raised(&F_ExternalCall, call, &result);
    EXPECT_EQ(result.val, 0);
    ASSERT_EQ(Raised(&F_ExternalDefine, add, &result), "");
    EXPECT_EQ(result.val, index);
    Raised(&F_ExternalCall, call, &result);
    EXPECT_EQ(result.val, 42);

    g_Wallpaper = true;
    EXPECT_EQ(Raised(&F_ExternalCall, call, &result), "Error :: external_call invalid in a Live Wallpaper\n");
}

TEST_F(DllTest, ExternalBuiltinsAreLeftOutWhereCallsAreOff) {
    struct Case {
        bool steam;
        uint32_t flags;
        bool registered;
    };
    for (const Case& c : {Case{false, 0x20, true}, Case{true, 0x20, false}, Case{false, 0x1020, false}}) {
        g_Steam = c.steam;
        datafile::DataFileWriter w = NewGame();
        w.Gen8().optionFlags = c.flags;
        ASSERT_TRUE(LoadHeader(w)) << DataFile_LastError();
        EXPECT_EQ(Function_Find("external_call") >= 0, c.registered);
        EXPECT_GE(Function_Find("extension_exists"), 0);
        ResetLoaderState();
    }
}

TEST_F(DllTest, PreGraphicsInitialisationRunsTheFirstLibraryThatExists) {
    ConsoleCapture console;
    DLL_RunPreGraphicsInit("gone.dll|libtest_extension.so", "early");
    EXPECT_EQ(state_->preGraphicsCalls, 1);
    EXPECT_STREQ(state_->preGraphicsArgument, "early");
    DLL_RunPreGraphicsInit("gone.dll|also_gone.dll", "");
    EXPECT_TRUE(console.Has("Failed to initialized extension, tried files: gone.dll|also_gone.dll.\n"));

    // The options.ini beside the data file names it.
    data_.WriteText("options.ini",
                    "[Ext]\nPreGraphicsInitFile=libtest_extension.so\nPreGraphicsInitArg=ini\n");
    ASSERT_TRUE(LoadHeader(NewGame())) << DataFile_LastError();
    EXPECT_EQ(state_->preGraphicsCalls, 2);
    EXPECT_STREQ(state_->preGraphicsArgument, "ini");
}

} // namespace
