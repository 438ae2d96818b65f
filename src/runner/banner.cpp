#include "runner/banner.h"

#include "runner/console.h"

namespace {
constexpr int kVersion[4] = {1, 0, 0, 23};
}

void Runner_PrintBanner() {
    g_pErrorConsole->Output("\n***************************************\n *     Torvex v%d.%d.%d.%d    *\n"
                            "***************************************\n",
                            kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
}
