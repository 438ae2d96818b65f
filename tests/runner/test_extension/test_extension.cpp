// The extension library of the runner tests: built by the project, loaded by the runner as an
// extension package's library and by external_define. It records what it receives, so a test can
// read it back through TestExtension_State, and keeps a copy of the runner interface it is given.
//
// It links nothing of the engine: everything it knows of the runner is br_runner_interface.h.
#include <cstdio>
#include <cstring>

#include "runner/extension/br_runner_interface.h"

// The runner's value and instance, under the names the built-in signature is mangled with.
struct RValue;
class CInstance;

extern "C" {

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
    BRRunnerInterface table; // a copy of the last table received
};

static TestExtensionState g_State;
static char g_EchoResult[512];

__attribute__((visibility("default"))) TestExtensionState* TestExtension_State() {
    return &g_State;
}

__attribute__((visibility("default"))) void TestExtension_Reset() {
    const BRRunnerInterface table = g_State.table;
    memset(&g_State, 0, sizeof g_State);
    g_State.table = table;
}

// (double, double) -> double
__attribute__((visibility("default"))) double ext_add(double a, double b) {
    ++g_State.addCalls;
    g_State.addA = a;
    g_State.addB = b;
    return a + b;
}

// (string) -> string
__attribute__((visibility("default"))) const char* ext_echo(const char* text) {
    ++g_State.echoCalls;
    g_State.echoGotNull = text == nullptr;
    snprintf(g_State.echoLast, sizeof g_State.echoLast, "%s", text ? text : "");
    snprintf(g_EchoResult, sizeof g_EchoResult, "echo:%s", text ? text : "(null)");
    return g_EchoResult;
}

// (double, string) -> double: what arrives for each declared type
__attribute__((visibility("default"))) double ext_mixed(double number, const char* text) {
    ++g_State.mixedCalls;
    g_State.mixedNumber = number;
    g_State.mixedTextNull = text == nullptr;
    return 1;
}

// Five numbers and a string under the plain name: the runner refuses to bind it.
__attribute__((visibility("default"))) double ext_six_plain(double, double, double, double, double,
                                                            const char*) {
    return 6;
}

__attribute__((visibility("default"))) double ext_init_fn() {
    ++g_State.initCalls;
    return 0;
}

__attribute__((visibility("default"))) double ext_final_fn() {
    ++g_State.finalCalls;
    return 0;
}

__attribute__((visibility("default"))) void RegisterCallbacks(void* postAsyncEvent, void* createDsMap,
                                                              void* addReal, void* addString) {
    ++g_State.registerCalls;
    g_State.registered[0] = postAsyncEvent;
    g_State.registered[1] = createDsMap;
    g_State.registered[2] = addReal;
    g_State.registered[3] = addString;
}

__attribute__((visibility("default"))) double PreGraphicsInitialisation(const char* argument) {
    ++g_State.preGraphicsCalls;
    snprintf(g_State.preGraphicsArgument, sizeof g_State.preGraphicsArgument, "%s", argument ? argument : "");
    return 0;
}

} // extern "C"

// The built-in signature: the sum of the arguments as numbers, read through the runner's table.
__attribute__((visibility("default"))) void ext_value(RValue& result, CInstance*, CInstance*, int argc,
                                                      RValue* args) {
    ++g_State.valueCalls;
    g_State.valueArgc = argc;
    const BRValue* values = reinterpret_cast<const BRValue*>(args);
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += g_State.table.ArgReal(values, i);
    BRValue* out = reinterpret_cast<BRValue*>(&result);
    g_State.table.ValueFree(out);
    out->payload.real = sum;
    out->kind = BR_KIND_REAL;
}

// Five numbers and a string, exported only in the built-in signature: the runner binds it.
__attribute__((visibility("default"))) void ext_six_value(RValue& result, CInstance* self, CInstance* other,
                                                          int argc, RValue* args) {
    ext_value(result, self, other, argc, args);
}

// The runner interface: kept, its size recorded, and one slot called back at once.
__attribute__((visibility("default"))) void BRExtensionInitialise(const BRRunnerInterface* table,
                                                                  unsigned long long size) {
    ++g_State.initialiseCalls;
    g_State.tableSize = size;
    memcpy(&g_State.table, table, sizeof g_State.table);
    table->DebugConsoleOutput("test extension: table of %llu bytes\n", size);
}
