// The list of compiled functions, shared by the data-file writer and the runner.
//
// Code index i of a data file and row i of the runner's table of compiled functions
// (CompiledFunctionEntry {name, entry point, name slot}) are the same function: a script record,
// an object event, a timeline moment, a room's or an instance's creation code and a global
// initialisation entry all name their code by that index. To keep the two sides in one order
// they are expanded from one row list, written once by the game as an X-macro (one row per
// line, the lines joined by backslashes):
//
//     #define SKARROW_COMPILED_FUNCTIONS(X)
//         X(txl_GlobalScript_init)
//         X(txl_Script_scr_hello)
//         X(txl_Object_obj_player_Create_0)
//
// The runner expands the rows into its table ({#name, &name, slot}); the writer's side expands
// the same rows into plain names:
//
//     static const char* const kNames[] = {SKARROW_COMPILED_FUNCTIONS(DATAFILE_COMPILED_NAME)};
//     writer.SetCompiledFunctions(datafile::CompiledNames(std::begin(kNames), std::end(kNames)));
//
// A program that already holds the runner's table can take the names straight from its rows
// (CompiledNamesOfRows). datafile_tool reads the list as text, one name per line
// (ParseCompiledNames), which a build step writes from the same rows (FormatCompiledNames).
//
// Only plain names cross this header: no engine types, so the tool links without the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// X-macro expander: one row of the compiled-function list to its name text. Extra columns of a
// row (entry point, name slot...) are ignored.
#define DATAFILE_COMPILED_NAME(name, ...) #name,

namespace datafile {

// Compiled-function names in table order: element i is the name of row i (code index i).
using CompiledNames = std::vector<std::string>;

// The names of the rows of a runner-side table whose rows have a `name` text field.
template <class Row>
CompiledNames CompiledNamesOfRows(const Row* rows, size_t count) {
    CompiledNames names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i) names.emplace_back(rows[i].name ? rows[i].name : "");
    return names;
}

// Row of `name`, or -1 when the list does not hold it.
int32_t CompiledIndexOf(const CompiledNames& names, std::string_view name);

// Text form: one name per line in row order; blank lines and lines starting with '#' are
// skipped, surrounding blanks trimmed. Fails on a name that holds blanks or repeats an earlier
// one (two rows of one name would make lookups by name ambiguous); `error` says which line.
bool ParseCompiledNames(std::string_view text, CompiledNames& out, std::string& error);
std::string FormatCompiledNames(const CompiledNames& names);

} // namespace datafile
