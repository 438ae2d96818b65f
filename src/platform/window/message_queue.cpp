// The thread's message queue and the two key-state tables.
#include "platform/window/window_backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct QueuedMessage {
    WindowMessage msg;
    bool input; // from the system: updates the key state when taken
};

// Key-state byte: bit 7 held, bit 0 toggled.
constexpr uint8_t kHeld = 0x80;
constexpr uint8_t kToggled = 0x01;

struct Queue {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<QueuedMessage> messages;
    uint8_t keyState[256] = {};
    uint8_t asyncState[256] = {};
    const window_internal::EventSource* source = nullptr;
    std::thread::id pumpThread;
};

Queue& TheQueue() {
    static Queue* queue = new Queue; // never freed: posts may come from threads ending after main
    return *queue;
}

void SetHeld(uint8_t* table, int vk, bool held) {
    uint8_t& k = table[vk & 0xFF];
    if (held && !(k & kHeld)) k ^= kToggled;
    k = static_cast<uint8_t>((k & kToggled) | (held ? kHeld : 0));
}

// Applies a key or mouse-button message to a key-state table. The generic modifier follows its
// two hands: held while either is.
void ApplyInput(uint8_t* table, const WindowMessage& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
        const int vk = static_cast<int>(m.wParam & 0xFF);
        const int sided = VirtualKey_Sided(vk, m.lParam);
        SetHeld(table, sided, down);
        if (sided != vk) {
            const int left = sided & ~1;
            SetHeld(table, vk, (table[left] & kHeld) || (table[left + 1] & kHeld));
        }
        break;
    }
    case WM_LBUTTONDOWN:
        SetHeld(table, VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        SetHeld(table, VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
        SetHeld(table, VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        SetHeld(table, VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
        SetHeld(table, VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        SetHeld(table, VK_MBUTTON, false);
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        SetHeld(table, GET_XBUTTON_WPARAM(m.wParam) == XBUTTON2 ? VK_XBUTTON2 : VK_XBUTTON1,
                m.message == WM_XBUTTONDOWN);
        break;
    default:
        break;
    }
}

int16_t StateOf(const uint8_t* table, int vk) {
    if (vk < 0 || vk > 255) return 0;
    const uint8_t k = table[vk];
    return static_cast<int16_t>(((k & kHeld) ? 0x8000 : 0) | (k & kToggled));
}

void Enqueue(const WindowMessage& msg, bool input) {
    Queue& q = TheQueue();
    const window_internal::EventSource* wakeSource = nullptr;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.push_back({msg, input});
        if (input) ApplyInput(q.asyncState, msg);
        if (q.source && std::this_thread::get_id() != q.pumpThread) wakeSource = q.source;
    }
    q.posted.notify_all();
    if (wakeSource && wakeSource->wake) wakeSource->wake();
}

} // namespace

bool PeekMessage(WindowMessage* out) {
    Queue& q = TheQueue();
    std::unique_lock<std::mutex> guard(q.lock);
    if (q.messages.empty() && q.source && std::this_thread::get_id() == q.pumpThread) {
        const window_internal::EventSource* source = q.source;
        guard.unlock(); // the pump may send messages to a procedure, which may post
        source->pump();
        guard.lock();
    }
    if (q.messages.empty()) return false;
    const QueuedMessage m = q.messages.front();
    q.messages.pop_front();
    if (m.input) ApplyInput(q.keyState, m.msg);
    *out = m.msg;
    return true;
}

bool WaitMessage(uint32_t timeoutMs) {
    Queue& q = TheQueue();
    std::unique_lock<std::mutex> guard(q.lock);
    if (!q.messages.empty()) return true;
    if (q.source && std::this_thread::get_id() == q.pumpThread) {
        const window_internal::EventSource* source = q.source;
        guard.unlock();
        const bool event = source->wait(timeoutMs);
        guard.lock();
        return event || !q.messages.empty();
    }
    return q.posted.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                             [&] { return !q.messages.empty(); });
}

void PostMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue({window, message, wParam, lParam}, false);
}

void PostQuitMessage(int exitCode) {
    Enqueue({nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0}, false);
}

intptr_t DispatchMessage(const WindowMessage& msg) {
    if (!msg.window) return 0;
    return msg.window->SendMessage(msg.message, msg.wParam, msg.lParam);
}

void ResetMessageQueue() {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.messages.clear();
    std::fill(std::begin(q.keyState), std::end(q.keyState), 0);
    std::fill(std::begin(q.asyncState), std::end(q.asyncState), 0);
}

int16_t GetKeyState(int vk) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return StateOf(q.keyState, vk);
}

int16_t GetAsyncKeyState(int vk) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    return StateOf(q.asyncState, vk);
}

namespace window_internal {

void QueueInput(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue({window, message, wParam, lParam}, true);
}

void SetEventSource(const EventSource* source) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.source = source;
    q.pumpThread = std::this_thread::get_id();
}

void ForgetWindow(PlatformWindow* window) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    std::erase_if(q.messages, [window](const QueuedMessage& m) { return m.msg.window == window; });
}

void SetToggled(int vk, bool on) {
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    for (uint8_t* table : {q.keyState, q.asyncState}) {
        uint8_t& k = table[vk & 0xFF];
        k = static_cast<uint8_t>((k & kHeld) | (on ? kToggled : 0));
    }
}

} // namespace window_internal
} // namespace platform
