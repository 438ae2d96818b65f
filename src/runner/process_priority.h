// The start-up priority raise: process class, main-thread priority, timer resolution under power
// throttling and the multimedia class "Games". Every line goes to the debug console; no failure
// stops the start.
#pragma once

void Runner_RaisePriority();
