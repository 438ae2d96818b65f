// Writes the loader fuzzer's seed corpus: a few small games built by the data-file writer, in
// compiled and byte code form and in older formats. Usage: loader_fuzz_seeds FOLDER
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/datafile_writer.h"

namespace {

void Put(std::vector<uint8_t>& code, uint32_t word) {
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

datafile::DataFileWriter CompiledGame(uint8_t version) {
    datafile::DataFileWriter w;
    w.Gen8().version = version;
    w.SetCompiledFunctions({"txl_GlobalScript_init", "txl_Script_scr_a", "txl_Object_obj_a_Create_0"});
    w.Options().constants = {{"@@SleepMargin", "2"}, {"@@DrawColour", "0xFF"}, {"k", "v"}};
    w.AddScript("scr_a");
    w.AddScriptGap();
    w.AddGlobalInit("txl_GlobalScript_init");
    w.AddGameEnd("txl_Script_scr_a");
    w.AddTimeline("tl").Moment(0, "txl_Script_scr_a");
    w.AddObject("obj_a").On(datafile::kEventCreate, 0, "txl_Object_obj_a_Create_0");
    w.AddRoom("rm").Instance(1, 2, "obj_a");
    w.AddTexture({1, 2, 8, 8, 3, {1, 2, 3, 4, 5, 6}});
    w.AddTexture({0, 0, 16, 16, 0, {}});
    const int32_t entry = w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 1});
    w.AddEmbeddedImage("__fallbacktexture", entry);
    w.AddEmbeddedImage("pt_shape_disk", entry);
    w.Data().languages.entries = {"w_a", "w_b"};
    w.Data().languages.languages = {{"English", "GB", {"A", "B"}}};
    w.Data().tags.assets = {{0, 0, {"t1", "t2"}}, {3, 0, {"t2"}}};
    w.AddParticleSystem("ps").emitters = {0, 1};
    w.AddParticleSystemGap();
    return w;
}

datafile::DataFileWriter BytecodeGame(uint8_t version) {
    datafile::DataFileWriter w;
    w.Gen8().version = version;
    std::vector<uint8_t> code;
    for (uint32_t word : {0xC005FFFFu, 0xA0000000u, 0xD9020001u, 0u, 0xFF02FFF5u, 0u, 0x9C000000u})
        Put(code, word);
    datafile::Bytecode main;
    main.code = code;
    main.locals = 2;
    main.argWord = 0x2001;
    w.AddCode("gml_main", main);
    w.AddCode("txl_Script_scr_a", main);
    w.AddScript("scr_a");
    w.AddVariable("speed", -1).uses = {{"txl_Script_scr_a", 0}, {"gml_main", 0}};
    w.AddVariable("spare1");
    w.AddVariable("spare2", -5);
    w.AddFunction("method").uses = {{"gml_main", 8}, {"txl_Script_scr_a", 8}};
    w.AddFunction("txl_Script_scr_a").uses = {{"gml_main", 16}};
    return w;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: loader_fuzz_seeds FOLDER\n");
        return 2;
    }
    struct Seed {
        const char* name;
        datafile::DataFileWriter writer;
        bool pad; // an odd total size selects byte code in the fuzzer
    };
    std::vector<Seed> seeds;
    seeds.push_back({"compiled17.win", CompiledGame(17), false});
    seeds.push_back({"compiled13.win", CompiledGame(13), false});
    seeds.push_back({"compiled7.win", CompiledGame(7), false});
    seeds.push_back({"bytecode17.win", BytecodeGame(17), true});
    seeds.push_back({"bytecode14.win", BytecodeGame(14), true});
    for (Seed& s : seeds) {
        std::vector<uint8_t> bytes = s.writer.Build();
        // An odd size: a one-byte DAFL chunk (skipped by the loader), the FORM size kept true.
        if (s.pad) {
            const uint8_t dafl[] = {'D', 'A', 'F', 'L', 1, 0, 0, 0, 0};
            bytes.insert(bytes.end(), std::begin(dafl), std::end(dafl));
            const uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
            for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(form >> (8 * i));
        }
        const std::string path = std::string(argv[1]) + "/" + s.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    return 0;
}
