// "g_pBufferMutex": the buffer table's lock. Buffer operations of other threads and extension
// buffer callbacks take it; the frame holds it from its step to its end, so they wait for the frame.
#pragma once

#include "platform/sync.h"

// Created on first use and kept for the process, like every runner mutex.
Mutex& BufferMutex();
