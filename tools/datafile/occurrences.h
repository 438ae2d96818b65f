// Occurrence chains of VARI and FUNC: the places of the byte code that name one variable or
// function, threaded through the code itself so the loader can patch them with ids.
//
// The record's first address and each link count in file offsets. From format 15 an occurrence
// is the instruction's operand word (instruction + 4): the address names it and the chain lives
// in it. Before format 15 the address names the instruction and the chain lives in the word
// after it. Either way a link is the distance from this occurrence's address to the next one's
// (negative when the next lies earlier); the last link is 0.
#pragma once

#include <string_view>
#include <vector>

#include "build_context.h"

namespace datafile {

struct Occurrence {
    uint32_t address; // what the record and the links name
    uint32_t word;    // the word that carries the link and is patched by the loader
};

// The occurrences of `uses` in order; fails the build for a use outside byte code or a word
// that another chain already runs through. A record without uses has first address 0.
std::vector<Occurrence> ResolveOccurrences(BuildContext& ctx, const std::vector<CodeUse>& uses,
                                           std::string_view where);

uint32_t CodeBlockLength(const GameData& game, size_t row); // code.cpp

} // namespace datafile
