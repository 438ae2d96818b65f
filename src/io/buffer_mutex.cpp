#include "io/buffer_mutex.h"

Mutex& BufferMutex() {
    static Mutex* mutex = new Mutex("g_pBufferMutex");
    return *mutex;
}
