// ProcessDebugPacket and Debug_ReadCommand: the commands of the debugger by number.
#include "runner/debugger/debug_packets.h"

#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_link.h"
#include "runner/debugger/debug_objects.h"
#include "runner/debugger/debug_profiler.h"
#include "runner/debugger/debug_request.h"
#include "runner/debugger/debug_server.h"
#include "runner/frame/frame.h"
#include "runner/host_state.h"
#include "runner/room_change.h"
#include "runtime/array.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/debug_info.h"
#include "runtime/object_base.h"
#include "world/instance.h"
#include "world/instance_map.h"

namespace {

enum DebugCommand : int32_t {
    CMD_STATUS = 1,
    CMD_GAME_DATA = 2,
    CMD_PAUSE = 3,
    CMD_RESUME = 4,
    CMD_STEP = 6,
    CMD_INSTANCES = 7,
    CMD_STRUCTS = 8,
    CMD_BREAKPOINTS = 9,
    CMD_WATCHES = 10,
    CMD_GAME_STATE = 11,
    CMD_ARRAYS = 12,
    CMD_DS_VIEWS = 13,
    CMD_RESTART = 14,
    CMD_PICKED = 15,
    CMD_BUFFERS = 16,
    CMD_SET_ELEMENT = 17,
    CMD_TEXTURES = 18,
    CMD_BATCH = 19,
    CMD_QUIT = 20,
    CMD_SIDE_FILE = 21,
    CMD_FLEX_PANELS = 22,
};

constexpr uint32_t kPacketTag = 44;
constexpr int32_t kObjectKindLast = 29;

void Reject(int32_t command, uint32_t length) {
    g_pErrorConsole->Output(
        "ProcessDebugPacket: command %d is cut short or inconsistent (%u bytes); ignored\n", command, length);
}

// A reply packet under construction: {magic, length, command} and the data.
class Reply {
public:
    explicit Reply(int32_t command, bool withCommand = true)
        : buffer_(DEBUG_REPLY_INITIAL_SIZE, BUFFER_GROW, 1), writer_(&buffer_) {
        writer_.U32(DEBUG_PACKET_MAGIC);
        lengthAt_ = writer_.ReserveU32();
        if (withCommand) writer_.U32(static_cast<uint32_t>(command));
    }
    DebugWriter& Writer() { return writer_; }
    IBuffer* Buffer() { return &buffer_; }
    void Send(DebugSocket* socket) {
        writer_.PatchU32(lengthAt_, writer_.Position());
        if (socket && !writer_.Overflowed()) socket->Send(buffer_.data, writer_.Position());
    }

private:
    Buffer_Standard buffer_;
    DebugWriter writer_;
    uint32_t lengthAt_;
};

// --- the data commands -------------------------------------------------------------------------------

struct MessageWriter {
    DebugWriter* w;
    uint16_t count;
};

void WriteMessage(void* context, int32_t kind, const char* text) {
    auto* m = static_cast<MessageWriter*>(context);
    m->w->U16(static_cast<uint16_t>(kind));
    m->w->String(text);
    ++m->count;
}

bool Status(DebugWriter& w, DebugRequest& r) {
    const uint32_t echo = r.U32();
    const int32_t flags = r.S32();
    if (r.Failed()) return false;
    w.U32(g_DebuggerPause ? 1 : 0);
    w.U32(echo);
    const int32_t fpsCount = Debug_FpsHistoryCount();
    w.U32(static_cast<uint32_t>(fpsCount));
    for (int32_t i = 0; i < fpsCount; ++i) w.F32(Debug_FpsHistoryValue(i));
    Debug_ClearFpsHistory();
    w.S32(Frame_Clocks().fpsShown);
    int64_t used = 0, pools = 0, peak = 0;
    Debug_GetMemoryUsage(&used, &pools, &peak);
    w.U32(static_cast<uint32_t>(used));
    w.U64(static_cast<uint64_t>(pools));
    // The log, emptied with its overflow flag.
    const uint32_t countAt = w.Position();
    w.U16(0);
    MessageWriter messages{&w, 0};
    Debug_TakeMessages(WriteMessage, &messages);
    w.PatchU16(countAt, messages.count);
    const std::string output = Debug_TakeOutput();
    w.String(output.c_str(), static_cast<uint32_t>(output.size()));
    DebugProfiler_SetEnabled(flags & 1);
    g_FrameWaitSection = !(flags & 2);
    DebugProfiler_WriteData(w.Buffer());
    return true;
}

bool Instances(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(4);
    w.U32(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const int32_t id = r.S32();
        w.U32(static_cast<uint32_t>(id));
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        if (!instance) {
            w.U32(0);
            continue;
        }
        w.U32(1);
        DebugBuffer_WriteInstance(w, instance);
    }
    return !r.Failed();
}

bool Structs(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(8);
    w.U32(count);
    DebugLiveObjects live;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const uint64_t address = r.U64();
        w.U64(address);
        BRObjectBase* object = live.Object(address);
        if (!object || object->m_objectKind > kObjectKindLast) {
            w.U32(0);
            continue;
        }
        w.U32(1);
        DebugBuffer_WriteStructVars(w, object, true);
    }
    return !r.Failed();
}

bool Arrays(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(12);
    w.U32(count);
    DebugLiveObjects live;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const uint64_t address = r.U64();
        r.S32(); // not used
        w.U64(address);
        RValueArray* array = live.Array(address);
        const int32_t n = array && array->items ? array->length : 0;
        w.U32(static_cast<uint32_t>(n));
        w.U32(0);
        w.U32(static_cast<uint32_t>(n));
        for (int32_t e = 0; e < n; ++e) DebugBuffer_WriteRValue(w, &array->items[e]);
    }
    return !r.Failed();
}

bool DsViews(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(12);
    w.U32(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const int32_t kind = r.S32();
        const int32_t index = r.S32();
        const int32_t start = r.S32();
        if (r.Failed()) break;
        w.U32(static_cast<uint32_t>(kind));
        w.U32(static_cast<uint32_t>(index));
        w.U32(start < 0 ? 0u : static_cast<uint32_t>(start));
        DebugBuffer_WriteDsView(w, kind, index, start);
    }
    return !r.Failed();
}

bool Buffers(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(8);
    w.U32(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const int32_t index = r.S32();
        const uint32_t page = r.U32();
        if (r.Failed()) break;
        DebugBuffer_WriteBufferView(w, index, page);
    }
    return !r.Failed();
}

bool SetElement(DebugWriter& w, DebugRequest& r) {
    const int32_t kind = r.S32();
    const int32_t index = r.S32();
    const int32_t position = r.S32();
    const int32_t row = r.S32();
    const uint32_t tag = r.U32();
    RValue value;
    std::string text;
    if (tag == 1) {
        r.String(&text);
    } else {
        const double number = r.F64();
        RValue_InitReal(&value, number);
    }
    if (r.Failed()) return false;
    if (tag == 1) {
        RValue_InitUndefined(&value);
        RValue_SetString(&value, text.c_str());
    }
    const bool set = Debug_SetDsElement(kind, index, position, row, &value);
    RValue_Release(&value);
    w.U32(set ? 1 : 0);
    return true;
}

bool Textures(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(8);
    w.U32(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        const int32_t id = r.S32();
        const uint32_t surface = r.U32();
        if (r.Failed()) break;
        DebugBuffer_WriteTextureView(w, id, surface != 0);
    }
    return !r.Failed();
}

bool FlexPanels(DebugWriter& w, DebugRequest& r) {
    const uint32_t count = r.Count(8);
    w.U32(count);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        w.U64(r.U64());
        w.U32(0); // LEAST(ui): no flex panel exists, so no node struct results
    }
    return !r.Failed();
}

bool IsDataCommand(int32_t command) {
    switch (command) {
    case CMD_STATUS:
    case CMD_INSTANCES:
    case CMD_STRUCTS:
    case CMD_WATCHES:
    case CMD_GAME_STATE:
    case CMD_ARRAYS:
    case CMD_DS_VIEWS:
    case CMD_PICKED:
    case CMD_BUFFERS:
    case CMD_SET_ELEMENT:
    case CMD_TEXTURES:
    case CMD_FLEX_PANELS:
        return true;
    default:
        return false;
    }
}

// --- the other commands ---------------------------------------------------------------------------------

struct BreakpointItem {
    uint64_t address;
    bool add;
    const uint8_t* condition;
    uint32_t length;
};

bool Breakpoints(DebugRequest& r) {
    const int32_t count = r.S32();
    // Each breakpoint takes at least 16 bytes.
    if (r.Failed() || count < 0 || static_cast<uint32_t>(count) > r.Remaining() / 16) return false;
    std::vector<BreakpointItem> items;
    items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        BreakpointItem item{};
        item.address = r.U64();
        item.add = r.U32() != 0;
        item.length = r.U32();
        item.condition = r.Bytes(item.length);
        if (r.Failed()) return false;
        items.push_back(item);
    }
    // Whole and consistent: now the table changes. Addresses that are no instruction of loaded code
    // are left out by Debug_AddBreakpoint.
    for (const BreakpointItem& item : items) {
        if (item.add)
            Debug_AddBreakpoint(item.address, item.condition, static_cast<int32_t>(item.length));
        else
            Debug_RemoveBreakpoint(item.address);
    }
    Debug_SetReady();
    return true;
}

// Reads a data command's request without acting on it -> false when it is short or inconsistent.
bool SkimCommand(int32_t command, DebugRequest& r) {
    auto items = [&r](uint32_t itemSize) {
        const uint32_t count = r.Count(itemSize);
        r.Bytes(count * itemSize);
    };
    switch (command) {
    case CMD_STATUS:
        r.Bytes(8);
        break;
    case CMD_INSTANCES:
        items(4);
        break;
    case CMD_STRUCTS:
    case CMD_FLEX_PANELS:
        items(8);
        break;
    case CMD_WATCHES:
        return Debug_SkimWatches(r);
    case CMD_GAME_STATE:
        r.Bytes(4);
        break;
    case CMD_ARRAYS:
    case CMD_DS_VIEWS:
        items(12);
        break;
    case CMD_BUFFERS:
    case CMD_TEXTURES:
        items(8);
        break;
    case CMD_SET_ELEMENT: {
        r.Bytes(16);
        if (r.U32() == 1) {
            std::string text;
            r.String(&text);
        } else {
            r.Bytes(8);
        }
        break;
    }
    default:
        break; // 15 has no request; others end the batch
    }
    return !r.Failed();
}

bool Batch(DebugSocket* socket, DebugRequest& r) {
    // The whole batch is read once without acting, so a cut one changes nothing.
    {
        DebugRequest skim = r;
        const int32_t count = skim.S32();
        if (skim.Failed() || count < 0 || static_cast<uint32_t>(count) > skim.Remaining() / 4) return false;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t command = skim.S32();
            if (skim.Failed() || !SkimCommand(command, skim)) return false;
            if (!IsDataCommand(command)) break;
        }
    }
    const int32_t count = r.S32();
    Reply reply(CMD_BATCH);
    DebugWriter& w = reply.Writer();
    const uint32_t countAt = w.ReserveU32();
    uint32_t answered = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t command = r.S32();
        if (r.Failed()) return false;
        w.U32(static_cast<uint32_t>(command));
        ++answered;
        if (!IsDataCommand(command)) {
            // Its payload is unknown, so nothing after it can be read.
            Debug_ReadCommand(command, reply.Buffer(), r);
            break;
        }
        if (!Debug_ReadCommand(command, reply.Buffer(), r)) return false;
    }
    w.PatchU32(countAt, answered);
    reply.Send(socket);
    return true;
}

void Restart() {
    Debug_RequestRestart();
    Debug_ClearBreakpoints();
    VM_SetBreakpointsSuspended(true);
    g_RoomChangeCode = ROOM_CHANGE_RESTART_GAME;
    if (g_DebuggerPause) Debug_SetPaused(false);
}

} // namespace

namespace {

bool ReadCommand(DebugWriter& w, int32_t command, DebugRequest& request) {
    switch (command) {
    case CMD_STATUS:
        return Status(w, request);
    case CMD_INSTANCES:
        return Instances(w, request);
    case CMD_STRUCTS:
        return Structs(w, request);
    case CMD_WATCHES:
        return Debug_WriteWatches(w, request);
    case CMD_GAME_STATE: {
        const int32_t flags = request.S32();
        if (request.Failed()) return false;
        DebugBuffer_WriteGameState(w, flags, g_DebuggerPause);
        return true;
    }
    case CMD_ARRAYS:
        return Arrays(w, request);
    case CMD_DS_VIEWS:
        return DsViews(w, request);
    case CMD_PICKED:
        w.U32(static_cast<uint32_t>(Debug_PickedInstance()));
        return true;
    case CMD_BUFFERS:
        return Buffers(w, request);
    case CMD_SET_ELEMENT:
        return SetElement(w, request);
    case CMD_TEXTURES:
        return Textures(w, request);
    case CMD_FLEX_PANELS:
        return FlexPanels(w, request);
    default:
        g_pStartupConsole->Output("Debug_ReadCommand: unknown command %d\n", command);
        return true;
    }
}

} // namespace

bool Debug_ReadCommand(int32_t command, IBuffer* reply, DebugRequest& request) {
    DebugWriter w(reply);
    if (!ReadCommand(w, command, request)) return false;
    if (w.Overflowed()) {
        g_pErrorConsole->Output("Debug_ReadCommand: the reply to command %d does not fit in a buffer\n",
                                command);
        return false;
    }
    return true;
}

void ProcessDebugPacket(DebugSocket* socket, const uint8_t* packet, uint32_t length) {
    DebugRequest header(packet, length);
    const uint32_t magic = header.U32();
    const uint32_t tag = header.U32();
    header.U32(); // not used
    const auto command = static_cast<int32_t>(header.U32());
    if (!packet || header.Failed() || magic != DEBUG_PACKET_MAGIC || tag != kPacketTag) {
        g_pErrorConsole->Output("ProcessDebugPacket: not a debugger packet (%u bytes); ignored\n", length);
        return;
    }
    DebugRequest request(packet + 16, length - 16);
    bool ok = true;
    switch (command) {
    case CMD_STATUS:
    case CMD_INSTANCES:
    case CMD_STRUCTS:
    case CMD_WATCHES:
    case CMD_GAME_STATE:
    case CMD_ARRAYS:
    case CMD_DS_VIEWS:
    case CMD_BUFFERS:
    case CMD_SET_ELEMENT:
    case CMD_TEXTURES: {
        Reply reply(command);
        ok = Debug_ReadCommand(command, reply.Buffer(), request);
        if (ok) reply.Send(socket);
        break;
    }
    case CMD_GAME_DATA: {
        Reply reply(command);
        DebugBuffer_WriteGameData(reply.Writer());
        reply.Send(socket);
        break;
    }
    case CMD_PAUSE:
        Debug_SetPaused(true);
        break;
    case CMD_RESUME:
        Debug_SetPaused(false);
        break;
    case CMD_STEP: {
        const int32_t mode = request.S32();
        ok = !request.Failed();
        if (!ok) break;
        VM_RecordStepPosition();
        g_DebuggerPause = false;
        g_VMStep.state = mode;
        break;
    }
    case CMD_BREAKPOINTS:
        ok = Breakpoints(request);
        break;
    case CMD_RESTART:
        Restart();
        break;
    case CMD_PICKED: {
        // {magic, 20, 15, id}: the length word says 20, so a zero word makes up the 20 bytes.
        Reply reply(command);
        reply.Writer().U32(static_cast<uint32_t>(Debug_PickedInstance()));
        reply.Writer().U32(0);
        reply.Send(socket);
        break;
    }
    case CMD_BATCH:
        ok = Batch(socket, request);
        break;
    case CMD_QUIT:
        Debug_RequestQuit();
        g_pErrorConsole->Output("Got Debugger quit command\n");
        break;
    case CMD_SIDE_FILE:
        Debug_SendBRDebug(socket);
        break;
    default:
        g_pErrorConsole->Output("ProcessDebugPacket called with unknown command %d\n", command);
        break;
    }
    if (!ok) Reject(command, length);
}

void Debug_SendBRDebug(DebugSocket* socket) {
    Reply reply(CMD_SIDE_FILE, false);
    DebugWriter& w = reply.Writer();
    uint64_t size = 0;
    const uint8_t* image = DebugInfo_Image(&size);
    if (image && size > 0 && size < 0x7FFF0000u)
        w.Raw(image, static_cast<uint32_t>(size));
    else
        w.U32(0);
    g_pStartupConsole->Output("Debug_SendBRDebug: packet size %d\n", static_cast<int32_t>(w.Position()));
    reply.Send(socket);
}
