// The runner's side of BRRunnerInterface (br_runner_interface.h): filling a fresh table for each
// extension library.
#pragma once

#include "runner/extension/br_runner_interface.h"

constexpr unsigned long long BR_RUNNER_INTERFACE_SIZE = 800;

void RunnerInterface_Fill(BRRunnerInterface* table);
