// A small byte-code block shared by the writer's and the loader's tests: push.v self.<var> (operand
// at byte 4, a variable reference with bits 31 and 29 set), call <fn> with one argument (operand at
// 12), pushref <script> (operand at 20), ret.
#pragma once

#include <cstdint>
#include <vector>

inline void PutWord(std::vector<uint8_t>& code, uint32_t word) {
    for (int i = 0; i < 4; ++i) code.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

inline std::vector<uint8_t> SampleCode() {
    std::vector<uint8_t> code;
    for (uint32_t word : {0xC005FFFFu, 0xA0000000u, 0xD9020001u, 0u, 0xFF02FFF5u, 0u, 0x9C000000u})
        PutWord(code, word);
    return code;
}
