// datafile_tool: writes a game data file from a manifest.
//
//     datafile_tool MANIFEST OUTPUT
//
// Manifest format (README.md has the full list of lines and keys):
//
// - One statement per line: a keyword, then arguments separated by blanks. Texts holding blanks
//   go in double quotes (\" and \\ inside). '#' outside quotes starts a comment.
// - Arguments are positional or key=value. Numbers are decimal or 0x hexadecimal; booleans are
//   0, 1, true or false. A code or object reference is a name, or an index (-1: none).
// - header, options, timeline, object and room open blocks that run to a line "end".
// - The code table comes first: "compiled_list FILE" (one compiled-function name per line, in
//   the order of the runner's table; relative to the manifest's folder) or "compiled NAME...";
//   code references elsewhere name its rows.
//
//     version 17
//     compiled_list example.compiled
//     header
//         project "Example"
//         window 640 480
//         speed 60
//     end
//     script scr_hello
//     global_init txl_GlobalScript_init
//     object obj_player
//         event Create 0 txl_Object_obj_player_Create_0
//     end
//     room rm_start
//         layer Instances instances depth=0
//         instance obj_player 64 64 layer=Instances
//     end
//
// Exit status 0 on success; 1 with a message naming the manifest line on any error, in which
// case OUTPUT is not written.
#include <cstdio>
#include <string>

#include "datafile_writer.h"
#include "manifest.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: datafile_tool MANIFEST OUTPUT\n");
        return 1;
    }
    datafile::DataFileWriter writer;
    std::string error;
    if (!datafile::LoadManifest(argv[1], writer, error)) {
        std::fprintf(stderr, "datafile_tool: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes;
    if (!writer.TryBuild(bytes, error)) {
        std::fprintf(stderr, "datafile_tool: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string temp = std::string(argv[2]) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(temp.c_str(), argv[2]) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "datafile_tool: cannot write \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}
