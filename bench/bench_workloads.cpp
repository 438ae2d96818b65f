// The five script workloads a game runs all the time, each run twice in this process: as compiled
// scripts written with the authoring layer and run by the runtime (instances with Step events
// through the event dispatch, structs, strings, methods and arrays), and as plain C++ on doubles,
// the floor. One line per figure: the script's figure, the floor's, their ratio and the check
// values of both, which must agree (and agree with the expected value where one is fixed).
//
//     bench_workloads [--only=step|churn|string|method|array[,...]] [--repeat=N]
//                     [--variant=plain|builtin|empty] [--instances=N] [--array=N]
//
// --only with several names runs those in their usual order: one workload's figures can depend on
// what an earlier one left behind (the heap's blocks, the collector's state).
//
// Figures are wall-clock times; run it pinned to one core (taskset -c N), with --repeat to keep the
// best of several runs.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "datafile/datafile_writer.h"
#include "runner/load_game.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/step/stages.h"
#include "runtime/builtin_variables.h"
#include "runtime/collector.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/global_object.h"
#include "runtime/txl/txl.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/event_object_lists.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] Scripts
// ---------------------------------------------------------------------------------------------

TXL_GLOBAL(seed);
TXL_GLOBAL(cur);
TXL_GLOBAL(ring);
TXL_GLOBAL(pos);
TXL_VAR(px);
TXL_VAR(py);
TXL_VAR(hsp);
TXL_VAR(vsp);
TXL_VAR(img);
TXL_VAR(imgspd);
TXL_VAR(alrm);
TXL_VAR(hp);
TXL_VAR(x);
TXL_VAR(y);
TXL_VAR(hspeed);
TXL_VAR(vspeed);
TXL_VAR(image_index);
TXL_VAR(image_speed);
TXL_VAR(a);
TXL_VAR(b);
TXL_VAR(c);
TXL_VAR(d);
TXL_VAR(k);
TXL_VAR(add);

// function rnd() { seed = seed * 16807 mod 2147483647; return seed / 2147483647; }
TXL_SCRIPT(rnd) {
    TXL_ENTER(rnd);
    txl::Global(g_seed) = txl::Global(g_seed) * 16807 % 2147483647;
    return c.Return(result, txl::Global(g_seed) / 2147483647);
}

txl::Value Rnd(txl::Script& c) {
    return c.CallScript(txl_Script_rnd, 0);
}
// floor() of the math built-ins, which the runtime does not register yet.
txl::Value Floor(const RValue& v) {
    return txl::Value(std::floor(RValue_AsReal(&v)));
}

// --- 1. instance step --------------------------------------------------------------------------

TXL_EVENT(obj_plain, Create_0) {
    TXL_ENTER_EVENT(obj_plain, Create_0);
    c.Self(v_px) = Rnd(c) * 1280;
    c.Self(v_py) = Rnd(c) * 720;
    c.Self(v_hsp) = Rnd(c) * 8 - 4;
    c.Self(v_vsp) = Rnd(c) * 8 - 4;
    c.Self(v_img) = 0;
    c.Self(v_imgspd) = Rnd(c) * 0.5;
    c.Self(v_alrm) = 1 + Floor(Rnd(c) * 30);
    c.Self(v_hp) = 100;
}

TXL_EVENT(obj_plain, Step_0) {
    TXL_ENTER_EVENT(obj_plain, Step_0);
    c.Self(v_px) += c.Self(v_hsp);
    if (c.Self(v_px) < 0 || c.Self(v_px) > 1280) c.Self(v_hsp) = -c.Self(v_hsp);
    c.Self(v_py) += c.Self(v_vsp);
    if (c.Self(v_py) < 0 || c.Self(v_py) > 720) c.Self(v_vsp) = -c.Self(v_vsp);
    c.Self(v_img) += c.Self(v_imgspd);
    c.Self(v_alrm) -= 1;
    if (c.Self(v_alrm) <= 0) {
        c.Self(v_alrm) = 30;
        c.Self(v_hp) -= 1;
    }
}

TXL_EVENT(obj_builtin, Create_0) {
    TXL_ENTER_EVENT(obj_builtin, Create_0);
    c.Self(v_x) = Rnd(c) * 1280;
    c.Self(v_y) = Rnd(c) * 720;
    c.Self(v_hspeed) = Rnd(c) * 8 - 4;
    c.Self(v_vspeed) = Rnd(c) * 8 - 4;
    c.Self(v_image_index) = 0;
    c.Self(v_image_speed) = Rnd(c) * 0.5;
    c.Self(v_alrm) = 1 + Floor(Rnd(c) * 30);
    c.Self(v_hp) = 100;
}

TXL_EVENT(obj_builtin, Step_0) {
    TXL_ENTER_EVENT(obj_builtin, Step_0);
    c.Self(v_x) += c.Self(v_hspeed);
    if (c.Self(v_x) < 0 || c.Self(v_x) > 1280) c.Self(v_hspeed) = -c.Self(v_hspeed);
    c.Self(v_y) += c.Self(v_vspeed);
    if (c.Self(v_y) < 0 || c.Self(v_y) > 720) c.Self(v_vspeed) = -c.Self(v_vspeed);
    c.Self(v_image_index) += c.Self(v_image_speed);
    c.Self(v_alrm) -= 1;
    if (c.Self(v_alrm) <= 0) {
        c.Self(v_alrm) = 30;
        c.Self(v_hp) -= 1;
    }
}

// The dispatch alone: an event with nothing in it.
TXL_EVENT(obj_empty, Step_0) {
    TXL_ENTER_EVENT(obj_empty, Step_0);
}

// --- 2. struct churn ---------------------------------------------------------------------------

// function churn_frame(f) {
//     for (var i = 1; i <= 10000; i++) {
//         cur = {a: i, b: i * 0.5, c: f, d: i + f};
//         if (i % 100 == 0) { ring[pos] = cur; pos = (pos + 1) % 10000; }
//     }
// }
TXL_SCRIPT(churn_frame) {
    TXL_ENTER(churn_frame);
    const txl::Value f = c.Arg(0);
    for (int32_t i = 1; i <= 10000; ++i) {
        txl::Global(g_cur) = txl::Struct({{v_a, i}, {v_b, i * 0.5}, {v_c, f}, {v_d, i + f}});
        if (i % 100 == 0) {
            txl::Global(g_ring)[txl::Global(g_pos)] = txl::Global(g_cur);
            txl::Global(g_pos) = (txl::Global(g_pos) + 1) % 10000;
        }
    }
    return result;
}

// --- 3. string build ---------------------------------------------------------------------------

// function build_string(n) {
//     var s = "";
//     for (var i = 0; i < n; i++) { var v = i * 0.5; if (i < n - 1) s += string(v) + ","; else s +=
//     string(v); } return s;
// }
TXL_SCRIPT(build_string) {
    TXL_ENTER(build_string);
    const int32_t n = c.Arg(0).Int();
    txl::Value s = "";
    for (int32_t i = 0; i < n; ++i) {
        const txl::Value v = i * 0.5;
        if (i < n - 1)
            s += txl::String(v) + ",";
        else
            s += txl::String(v);
    }
    return c.Return(result, s);
}

// --- 4. method call ----------------------------------------------------------------------------

// add: function(a, b) { return a + b + self.k; }
TXL_SCRIPT(o_add) {
    TXL_ENTER(o_add);
    return c.Return(result, c.Arg(0) + c.Arg(1) + c.Self(v_k));
}

// function run_calls(n) {
//     var o = {k: 0.5}; o.add = method(o, add);
//     var acc = 0; for (var i = 1; i <= n; i++) acc = o.add(acc, i);
//     return acc;
// }
TXL_SCRIPT(run_calls) {
    TXL_ENTER(run_calls);
    const int32_t n = c.Arg(0).Int();
    txl::Value o = txl::Struct({{v_k, 0.5}});
    txl::Member(o, v_add) = txl::MethodOn(txl_Script_o_add, o.pObj);
    txl::Value acc = 0;
    for (int32_t i = 1; i <= n; ++i) acc = c.CallMethod(txl::Member(o, v_add), acc, i);
    return c.Return(result, acc);
}

// --- 5. array ops --------------------------------------------------------------------------------

// function array_create(n) { var a = []; for (var i = 1; i <= n; i++) a[i - 1] = i * 0.5; return a; }
TXL_SCRIPT(array_create) {
    TXL_ENTER(array_create);
    const int32_t n = c.Arg(0).Int();
    txl::Value a = txl::Array({});
    for (int32_t i = 1; i <= n; ++i) txl::SetElement(a, i - 1, txl::Value(i * 0.5));
    return c.Return(result, a);
}

// function array_sum(a, n) { var s = 0; for (var i = 1; i <= n; i++) s += a[i - 1]; return s; }
TXL_SCRIPT(array_sum) {
    TXL_ENTER(array_sum);
    const txl::Value a = c.Arg(0);
    const int32_t n = c.Arg(1).Int();
    txl::Value s = 0;
    for (int32_t i = 1; i <= n; ++i) s += txl::Element(a, i - 1);
    return c.Return(result, s);
}

// function array_write(a, n) { for (var i = 1; i <= n; i++) a[i - 1] = i * 2.0; }
TXL_SCRIPT(array_write) {
    TXL_ENTER(array_write);
    txl::Value a = c.Arg(0);
    const int32_t n = c.Arg(1).Int();
    for (int32_t i = 1; i <= n; ++i) txl::SetElement(a, i - 1, txl::Value(i * 2.0));
    return result;
}

#define BENCH_FUNCTIONS(X)                                                                                   \
    X(txl_Script_rnd)                                                                                        \
    X(txl_Object_obj_plain_Create_0)                                                                         \
    X(txl_Object_obj_plain_Step_0)                                                                           \
    X(txl_Object_obj_builtin_Create_0)                                                                       \
    X(txl_Object_obj_builtin_Step_0)                                                                         \
    X(txl_Object_obj_empty_Step_0)                                                                           \
    X(txl_Script_churn_frame)                                                                                \
    X(txl_Script_build_string)                                                                               \
    X(txl_Script_o_add)                                                                                      \
    X(txl_Script_run_calls)                                                                                  \
    X(txl_Script_array_create)                                                                               \
    X(txl_Script_array_sum)                                                                                  \
    X(txl_Script_array_write)

const CompiledFunctionEntry kRows[] = {BENCH_FUNCTIONS(TXL_ROW)};

// Calls a compiled script as compiled code does, with no self.
txl::Value RunScript(CompiledScriptFunction script, std::vector<txl::Value> args = {}) {
    std::vector<RValue*> pointers;
    for (txl::Value& v : args) pointers.push_back(&v);
    txl::Value result;
    script(nullptr, nullptr, result, static_cast<int32_t>(args.size()), pointers.data());
    return result;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The game, the clock, the lines
// ---------------------------------------------------------------------------------------------

void Quiet() {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
}

// Writes, loads and starts a game whose one room holds `count` instances of the object (none
// when null) -> false on failure. The seed of rnd() is set before the room's Create events run.
bool StartGame(const char* object, int count) {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(kRows, std::size(kRows)));
    w.AddObject("obj_plain")
        .On(datafile::kEventCreate, 0, "txl_Object_obj_plain_Create_0")
        .On(datafile::kEventStep, 0, "txl_Object_obj_plain_Step_0");
    w.AddObject("obj_builtin")
        .On(datafile::kEventCreate, 0, "txl_Object_obj_builtin_Create_0")
        .On(datafile::kEventStep, 0, "txl_Object_obj_builtin_Step_0");
    w.AddObject("obj_empty").On(datafile::kEventStep, 0, "txl_Object_obj_empty_Step_0");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.width = 1280;
    room.height = 720;
    for (int i = 0; object && i < count; ++i) room.Instance(i % 1280, i / 1280, object);
    const std::vector<uint8_t> bytes = w.Build();
    char folder[] = "/tmp/skarrow_bench_workloads_XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string file = std::string(folder) + "/data.win";
    FILE* out = fopen(file.c_str(), "wb");
    if (!out) return false;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);

    Runner_RegisterHooks();
    Runner_SetCompiledCode(txl::MakeDescriptor(kRows, static_cast<int32_t>(std::size(kRows))));
    bool ok = RunnerLoadGame(file.c_str()) && Runner_HeaderPass(Game_FileImage(), Game_FileSize()) &&
              LoadGameData() && PrepareGame();
    if (ok) {
        txl::Global(g_seed) = 12345;
        ok = Runner_GameStart(false);
    }
    unlink(file.c_str());
    rmdir(folder);
    return ok && CurrentRoom && CurrentRoom->m_active.count == (object ? count : 0);
}

// As the runner ends a game: the collector lets the game's objects go (the runtime instances among
// them) before the object types they name are freed, so no later workload's collection meets them.
void EndGame() {
    Room_FreeAll();
    Runner_ClearPersistent();
    CollisionTrees_Reset();
    ObjectLists_Free();
    GC_Shutdown();
    GC_FullCollect();
    GC_Reset();
    Object_FreeAll();
    Game_FreeFileImage();
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Check {
    std::string script, floor, expected; // expected empty: none fixed
};

// The figures of the runs so far: with --repeat=N each keeps its best (smallest) script and floor
// values over the N runs, which shields them from other work on a shared machine. Checks must
// agree in every run.
struct Figure {
    std::string name, unit;
    double script, floor;
    Check check;
    bool agree;
};
std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

void Line(const char* figure, const char* unit, double script, double floor, const Check& check) {
    const bool agree =
        check.script == check.floor && (check.expected.empty() || check.script == check.expected);
    for (Figure& f : Figures()) {
        if (f.name != figure) continue;
        f.script = std::min(f.script, script);
        if (floor > 0) f.floor = std::min(f.floor, floor);
        f.agree = f.agree && agree;
        f.check = check;
        return;
    }
    Figures().push_back({figure, unit, script, floor, check, agree});
}

// One line per figure: the script's, the floor's, their ratio and the checks. A figure without a
// floor prints "-" for it and for the ratio.
void PrintFigures() {
    for (const Figure& f : Figures()) {
        char floorText[32] = "-", ratioText[32] = "-";
        if (f.floor > 0) {
            snprintf(floorText, sizeof floorText, "%.3f", f.floor);
            snprintf(ratioText, sizeof ratioText, "%.2fx", f.script / f.floor);
        }
        printf("%-44s script %12.3f %-12s floor %10s  ratio %8s  check %s / %s%s%s %s\n", f.name.c_str(),
               f.script, f.unit.c_str(), floorText, ratioText, f.check.script.c_str(), f.check.floor.c_str(),
               f.check.expected.empty() ? "" : " expected ", f.check.expected.c_str(),
               f.agree ? "ok" : "MISMATCH");
    }
    Figures().clear();
    fflush(stdout);
}

std::string Fixed(double v, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Park-Miller in doubles, as the scripts compute it.
struct Random {
    double seed = 12345;
    double Next() {
        seed = std::fmod(seed * 16807, 2147483647);
        return seed / 2147483647;
    }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] 1. Instance step
// ---------------------------------------------------------------------------------------------

std::string g_StepVariant; // --variant=plain|builtin|empty: one figure of the instance step
int kInstances = 10000;    // --instances=N changes both (their product stays 10^7)
int kFrames = 1000;

// The step stage of `frames` frames -> nanoseconds.
int64_t RunStepStage(int frames) {
    const int64_t start = NowNs();
    for (int f = 0; f < frames; ++f) {
        PerformStepEvents(0);
        Runner_ApplyDeferredChanges();
    }
    return NowNs() - start;
}

double SumInstances(const NameSlot& xs, const NameSlot& ys, const NameSlot& imgs) {
    double sum = 0;
    for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) {
        txl::VarRef x(i, xs), y(i, ys), img(i, imgs), hp(i, v_hp);
        sum += x.Get().Real() + y.Get().Real() + img.Get().Real() + hp.Get().Real();
    }
    return sum;
}

struct FloorInstance {
    double px, py, hsp, vsp, img, imgspd, alrm, hp;
};

// The same Step on plain doubles -> nanoseconds; the check into *sum.
__attribute__((noinline)) int64_t FloorStep(double* sum) {
    Random r;
    std::vector<FloorInstance> all(kInstances);
    for (FloorInstance& i : all) {
        i.px = r.Next() * 1280;
        i.py = r.Next() * 720;
        i.hsp = r.Next() * 8 - 4;
        i.vsp = r.Next() * 8 - 4;
        i.img = 0;
        i.imgspd = r.Next() * 0.5;
        i.alrm = 1 + std::floor(r.Next() * 30);
        i.hp = 100;
    }
    const int64_t start = NowNs();
    for (int f = 0; f < kFrames; ++f) {
        FloorInstance* data = all.data();
        asm volatile("" : : "r"(data) : "memory"); // one frame after another, not fused
        for (FloorInstance& i : all) {
            i.px += i.hsp;
            if (i.px < 0 || i.px > 1280) i.hsp = -i.hsp;
            i.py += i.vsp;
            if (i.py < 0 || i.py > 720) i.vsp = -i.vsp;
            i.img += i.imgspd;
            i.alrm -= 1;
            if (i.alrm <= 0) {
                i.alrm = 30;
                i.hp -= 1;
            }
        }
    }
    const int64_t took = NowNs() - start;
    *sum = 0;
    for (const FloorInstance& i : all) *sum += i.px + i.py + i.img + i.hp;
    return took;
}

void InstanceStep() {
    double floorSum = 0;
    const double floorNs = static_cast<double>(FloorStep(&floorSum)) / (1.0 * kInstances * kFrames);

    struct Variant {
        const char* figure;
        const char* object;
        const NameSlot *x, *y, *img;
        const char* expected;
    };
    const Variant variants[] = {
        {"instance step, ns per instance-step", "obj_plain", &v_px, &v_py, &v_img, "13209112.256862"},
        {"instance step, built-in variables", "obj_builtin", &v_x, &v_y, &v_image_index, ""},
    };
    for (const Variant& v : variants) {
        if (!g_StepVariant.empty() && strstr(v.object, g_StepVariant.c_str()) == nullptr) continue;
        if (!StartGame(v.object, kInstances)) {
            printf("%s: the game did not start\n", v.figure);
            EndGame();
            continue;
        }
        const double ns = static_cast<double>(RunStepStage(kFrames)) / (1.0 * kInstances * kFrames);
        const double sum = SumInstances(*v.x, *v.y, *v.img);
        Line(v.figure, "ns", ns, floorNs,
             {Fixed(sum, 6), v.expected[0] ? Fixed(floorSum, 6) : Fixed(sum, 6), v.expected});
        EndGame();
    }

    if (!g_StepVariant.empty() && g_StepVariant != "empty") return;
    if (StartGame("obj_empty", kInstances)) {
        const double ns = static_cast<double>(RunStepStage(kFrames)) / (1.0 * kInstances * kFrames);
        Line("event dispatch of an empty Step, per instance", "ns", ns, 0, {"-", "-", ""});
    }
    EndGame();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] 2. Struct churn
// ---------------------------------------------------------------------------------------------

constexpr int kChurnFrames = 500;
constexpr int kChurnPerFrame = 10000;
constexpr int kRing = 10000;

struct ChurnStruct {
    double a, b, c, d;
};

__attribute__((noinline)) void FloorChurn(double* totalMs, double* longestMs, double* sum) {
    std::vector<ChurnStruct*> ring(kRing, nullptr);
    ChurnStruct* cur = nullptr;
    bool curInRing = false;
    int pos = 0;
    int64_t total = 0, longest = 0;
    for (int f = 1; f <= kChurnFrames; ++f) {
        const int64_t start = NowNs();
        for (int i = 1; i <= kChurnPerFrame; ++i) {
            if (!curInRing) delete cur;
            cur = new ChurnStruct{static_cast<double>(i), i * 0.5, static_cast<double>(f),
                                  static_cast<double>(i) + f};
            curInRing = false;
            if (i % 100 == 0) {
                delete ring[static_cast<size_t>(pos)];
                ring[static_cast<size_t>(pos)] = cur;
                curInRing = true;
                pos = (pos + 1) % kRing;
            }
        }
        const int64_t took = NowNs() - start;
        total += took;
        longest = std::max(longest, took);
    }
    *sum = 0;
    for (ChurnStruct* s : ring) *sum += s->a + s->b + s->c + s->d;
    for (ChurnStruct* s : ring) delete s;
    *totalMs = static_cast<double>(total) / 1e6;
    *longestMs = static_cast<double>(longest) / 1e6;
}

void StructChurn() {
    double floorTotal = 0, floorLongest = 0, floorSum = 0;
    FloorChurn(&floorTotal, &floorLongest, &floorSum);
    if (!StartGame(nullptr, 0)) {
        printf("struct churn: the game did not start\n");
        EndGame();
        return;
    }
    txl::Value ring = txl::Array({});
    txl::SetElement(ring, kRing - 1, txl::Value(0));
    txl::Global(g_ring) = ring;
    txl::Global(g_pos) = 0;
    ring = txl::undefined;

    int64_t total = 0, longest = 0, collector = 0, longestStep = 0;
    std::vector<int64_t> frames; // every frame's time, for the median and the 99th percentile
    frames.reserve(kChurnFrames);
    for (int f = 1; f <= kChurnFrames; ++f) {
        const int64_t start = NowNs();
        RunScript(txl_Script_churn_frame, {txl::Value(f)});
        const int64_t step = NowNs();
        GC_FrameStep();
        const int64_t end = NowNs();
        total += end - start;
        longest = std::max(longest, end - start);
        collector += end - step;
        longestStep = std::max(longestStep, end - step);
        frames.push_back(end - start);
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    const txl::Value all = txl::Global(g_ring);
    for (int32_t i = 0; i < kRing; ++i) {
        const txl::Value s = txl::Element(all, i);
        sum += txl::Member(s, v_a).Get().Real() + txl::Member(s, v_b).Get().Real() +
               txl::Member(s, v_c).Get().Real() + txl::Member(s, v_d).Get().Real();
    }
    const Check check{Fixed(sum, 1), Fixed(floorSum, 1), "135260000.0"};
    const double structs = 1.0 * kChurnFrames * kChurnPerFrame;
    Line("struct churn, total ms", "ms", static_cast<double>(total) / 1e6, floorTotal, check);
    Line("struct churn, ns per struct", "ns", static_cast<double>(total) / structs,
         floorTotal * 1e6 / structs, check);
    Line("struct churn, longest frame ms", "ms", static_cast<double>(longest) / 1e6, floorLongest, check);
    Line("struct churn, collector steps total ms", "ms", static_cast<double>(collector) / 1e6, 0, check);
    Line("struct churn, longest collector step ms", "ms", static_cast<double>(longestStep) / 1e6, 0, check);
    Line("struct churn, median frame ms", "ms", static_cast<double>(frames[frames.size() / 2]) / 1e6, 0,
         check);
    Line("struct churn, 99th percentile frame ms", "ms",
         static_cast<double>(frames[frames.size() * 99 / 100]) / 1e6, 0, check);
    EndGame();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] 3. String build
// ---------------------------------------------------------------------------------------------

__attribute__((noinline)) std::string FloorBuild(int n) {
    std::string s;
    char text[64];
    for (int i = 0; i < n; ++i) {
        const double v = i * 0.5;
        const auto whole = static_cast<int64_t>(v);
        std::to_chars_result r =
            static_cast<double>(whole) == v
                ? std::to_chars(text, text + sizeof text, whole)
                : std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
        s.append(text, r.ptr);
        if (i < n - 1) s += ',';
    }
    return s;
}

void StringBuild() {
    if (!StartGame(nullptr, 0)) {
        printf("string build: the game did not start\n");
        EndGame();
        return;
    }
    struct Size {
        int length, builds;
        const char* expected;
    };
    double perBuild[2] = {0, 0};
    const Size sizes[] = {{100000, 20, "727779 0"}, {1000000, 2, ""}};
    for (int s = 0; s < 2; ++s) {
        const Size& size = sizes[s];
        std::string floorCheck;
        int64_t start = NowNs();
        for (int b = 0; b < size.builds; ++b) {
            const std::string built = FloorBuild(size.length);
            floorCheck = std::to_string(built.size()) + " " + built.back();
        }
        const double floorMs = static_cast<double>(NowNs() - start) / 1e6 / size.builds;

        std::string check;
        start = NowNs();
        for (int b = 0; b < size.builds; ++b) {
            const txl::Value built = RunScript(txl_Script_build_string, {txl::Value(size.length)});
            const uint32_t length = RefString_Length(built.pString);
            check = std::to_string(length) + " " + built.pString->text[length - 1];
        }
        perBuild[s] = static_cast<double>(NowNs() - start) / 1e6 / size.builds;
        char figure[64];
        snprintf(figure, sizeof figure, "string build of %d numbers, ms per build", size.length);
        Line(figure, "ms", perBuild[s], floorMs, {check, floorCheck, size.expected});
    }
    Line("string build, growth at 10x the length (<= 12)", "x", perBuild[1] / perBuild[0], 0, {"-", "-", ""});
    EndGame();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] 4. Method call
// ---------------------------------------------------------------------------------------------

constexpr int kCalls = 10000000;

double g_FloorK = 0.5; // self.k of the floor

__attribute__((noinline)) double FloorAdd(double a, double b) {
    return a + b + g_FloorK;
}

void MethodCall() {
    double (*volatile add)(double, double) = FloorAdd;
    int64_t start = NowNs();
    double acc = 0;
    for (int i = 1; i <= kCalls; ++i) acc = add(acc, i);
    const double floorNs = static_cast<double>(NowNs() - start) / kCalls;

    if (!StartGame(nullptr, 0)) {
        printf("method call: the game did not start\n");
        EndGame();
        return;
    }
    start = NowNs();
    const txl::Value got = RunScript(txl_Script_run_calls, {txl::Value(kCalls)});
    const double ns = static_cast<double>(NowNs() - start) / kCalls;
    Line("method call, ns per call", "ns", ns, floorNs,
         {Fixed(got.Real(), 1), Fixed(acc, 1), "50000010000000.0"});
    EndGame();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] 5. Array ops
// ---------------------------------------------------------------------------------------------

struct ArrayFigures {
    double create = 0, sum = 0, write = 0; // ns per element
    double check = 0;
};

__attribute__((noinline)) ArrayFigures FloorArrays(int n, int reps) {
    ArrayFigures out;
    int64_t create = 0, sum = 0, write = 0;
    for (int r = 0; r < reps; ++r) {
        int64_t t0 = NowNs();
        std::vector<double> a;
        a.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) a.push_back(i * 0.5);
        int64_t t1 = NowNs();
        asm volatile("" : : "r"(a.data()) : "memory");
        double s = 0;
        for (int i = 1; i <= n; ++i) s += a[static_cast<size_t>(i - 1)];
        int64_t t2 = NowNs();
        for (int i = 1; i <= n; ++i) a[static_cast<size_t>(i - 1)] = i * 2.0;
        asm volatile("" : : "r"(a.data()) : "memory");
        int64_t t3 = NowNs();
        out.check += s + a[static_cast<size_t>(n - 1)];
        create += t1 - t0;
        sum += t2 - t1;
        write += t3 - t2;
    }
    const double elements = 1.0 * n * reps;
    out.create = static_cast<double>(create) / elements;
    out.sum = static_cast<double>(sum) / elements;
    out.write = static_cast<double>(write) / elements;
    return out;
}

ArrayFigures ScriptArrays(int n, int reps) {
    ArrayFigures out;
    int64_t create = 0, sum = 0, write = 0;
    for (int r = 0; r < reps; ++r) {
        int64_t t0 = NowNs();
        txl::Value a = RunScript(txl_Script_array_create, {txl::Value(n)});
        int64_t t1 = NowNs();
        const txl::Value s = RunScript(txl_Script_array_sum, {a, txl::Value(n)});
        int64_t t2 = NowNs();
        RunScript(txl_Script_array_write, {a, txl::Value(n)});
        int64_t t3 = NowNs();
        out.check += s.Real() + txl::Element(a, n - 1).Real();
        create += t1 - t0;
        sum += t2 - t1;
        write += t3 - t2;
        a = txl::undefined;
        GC_FrameStep(); // a frame passes: the array of this repetition is garbage now
    }
    const double elements = 1.0 * n * reps;
    out.create = static_cast<double>(create) / elements;
    out.sum = static_cast<double>(sum) / elements;
    out.write = static_cast<double>(write) / elements;
    return out;
}

int g_ArrayN = 0; // --array=N: one size of the array workload

void ArrayOps() {
    if (!StartGame(nullptr, 0)) {
        printf("array ops: the game did not start\n");
        EndGame();
        return;
    }
    struct Size {
        int n, reps;
        const char* expected;
    };
    const Size sizes[] = {{1000000, 20, "5000045000000.0"}, {10000, 2000, ""}};
    for (Size size : sizes) {
        if (g_ArrayN > 0) { // --array=N: that size alone, 2 x 10^7 elements in all
            if (size.n != sizes[0].n) break;
            size = {g_ArrayN, std::max(1, 20000000 / g_ArrayN), g_ArrayN == sizes[0].n ? size.expected : ""};
        }
        const ArrayFigures floor = FloorArrays(size.n, size.reps);
        const ArrayFigures script = ScriptArrays(size.n, size.reps);
        const Check check{Fixed(script.check, 1), Fixed(floor.check, 1), size.expected};
        char figure[64];
        snprintf(figure, sizeof figure, "array N=%d create, ns per element", size.n);
        Line(figure, "ns", script.create, floor.create, check);
        snprintf(figure, sizeof figure, "array N=%d sum, ns per element", size.n);
        Line(figure, "ns", script.sum, floor.sum, check);
        snprintf(figure, sizeof figure, "array N=%d write, ns per element", size.n);
        Line(figure, "ns", script.write, floor.write, check);
        snprintf(figure, sizeof figure, "array N=%d mean, ns per element", size.n);
        Line(figure, "ns", (script.create + script.sum + script.write) / 3,
             (floor.create + floor.sum + floor.write) / 3, check);
    }
    EndGame();
}

} // namespace

int main(int argc, char** argv) {
    std::string only;
    int repeat = 1;
    for (int i = 1; i < argc; ++i) {
        if (strncmp(argv[i], "--only=", 7) == 0) only = argv[i] + 7;
        if (strncmp(argv[i], "--repeat=", 9) == 0) repeat = std::max(1, atoi(argv[i] + 9));
        if (strncmp(argv[i], "--variant=", 10) == 0) g_StepVariant = argv[i] + 10;
        if (strncmp(argv[i], "--array=", 8) == 0) g_ArrayN = std::max(1, atoi(argv[i] + 8));
        if (strncmp(argv[i], "--instances=", 12) == 0) {
            kInstances = atoi(argv[i] + 12);
            kFrames = kInstances > 0 ? 10000000 / kInstances : 0;
        }
        // Other arguments (the benchmark script's flags) are ignored.
    }
    // The machine's load, for reading the figures (other work on the cores shows in them).
    if (FILE* load = fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (fgets(text, sizeof text, load)) printf("load average at start: %s", text);
        fclose(load);
    }
    MemoryManager_Init();
    Quiet();
    Variable_Global_Init();
    Variable_BuiltIn_Init();
    const struct {
        const char* name;
        void (*run)();
    } workloads[] = {{"step", InstanceStep},
                     {"churn", StructChurn},
                     {"string", StringBuild},
                     {"method", MethodCall},
                     {"array", ArrayOps}};
    for (const auto& w : workloads) {
        if (!only.empty() && ("," + only + ",").find("," + std::string(w.name) + ",") == std::string::npos)
            continue;
        for (int r = 0; r < repeat; ++r) w.run();
        PrintFigures();
    }
    return 0;
}
