#pragma once

// Prints the runner's version banner on the error console.
void Runner_PrintBanner();
