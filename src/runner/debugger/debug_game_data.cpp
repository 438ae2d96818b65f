// The game-data packet (command 2) and the game states (command 11).
#include <algorithm>
#include <vector>

#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_link.h"
#include "runner/debugger/debug_objects.h"
#include "runtime/bytecode/vm.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/code_entry.h"
#include "runtime/debug_info.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_names.h"
#include "world/event/event.h"
#include "world/instance.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

constexpr uint32_t kVersionTag = 0x5645525F; // "VER_" from the most significant byte
constexpr uint32_t kVersion = 22;
constexpr uint32_t kOsCode = 0;
constexpr uint32_t kTagCode = 0x434F4445;       // CODE
constexpr uint32_t kTagObjects = 0x4F424A5F;    // OBJ_
constexpr uint32_t kTagScripts = 0x53435254;    // SCRT
constexpr uint32_t kTagFunctions = 0x46554E43;  // FUNC
constexpr uint32_t kTagCreation = 0x43434F44;   // CCOD
constexpr uint32_t kTagUICreation = 0x55494343; // UICC
constexpr uint32_t kTagTimelines = 0x544D4C4E;  // TMLN
constexpr int32_t kEventTypes = 15;
constexpr int32_t kRenderStates = 37;

uint64_t Address(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Where a code entry's byte code starts: its block plus its start word; 0 when it runs compiled.
uint64_t BytecodeAddress(const CCode* code) {
    if (!code || !code->m_code || !code->m_code->m_code) return 0;
    return Address(reinterpret_cast<const uint8_t*>(code->m_code->m_code) + code->m_startWord);
}

void WriteCodeSection(DebugWriter& w) {
    w.U32(kTagCode);
    const uint32_t countAt = w.ReserveU32();
    uint32_t count = 0;
    for (const CCode* code = Code_FirstEntry(); code; code = code->m_next) {
        w.U32(static_cast<uint32_t>(code->m_codeIndex));
        w.String(code->m_name);
        ++count;
    }
    w.PatchU32(countAt, count);
}

void WriteObjectSection(DebugWriter& w) {
    w.U32(kTagObjects);
    std::vector<int32_t> indices;
    Object_ListIndices(indices);
    w.U32(static_cast<uint32_t>(indices.size()));
    for (int32_t index : indices) {
        const CObjectType* object = Object_FindByIndex(index);
        w.U32(static_cast<uint32_t>(index));
        w.U32(object->m_flags);
        w.U32(static_cast<uint32_t>(object->m_spriteIndex));
        w.U32(static_cast<uint32_t>(object->m_maskIndex));
        w.U32(static_cast<uint32_t>(object->m_depth));
        w.U32(static_cast<uint32_t>(object->m_parentIndex));
        w.String(object->m_pName);
        // The events the type defines itself, by type and then subtype.
        std::vector<std::pair<int64_t, const CEvent*>> events;
        object->m_events.ForEach([&](const int64_t& key, CEvent* const& event) {
            if (event && event->m_owner == index) events.emplace_back(key, event);
        });
        std::sort(events.begin(), events.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const uint32_t countAt = w.ReserveU32();
            uint32_t count = 0;
            for (const auto& [key, event] : events) {
                if (static_cast<int32_t>(key >> 32) != type) continue;
                w.U32(static_cast<uint32_t>(key & 0xFFFFFFFF));
                const CCode* code = event->m_code;
                w.U32(code ? static_cast<uint32_t>(code->m_codeIndex) : DEBUG_NONE);
                w.U64(BytecodeAddress(code));
                w.String(code ? code->m_name : nullptr);
                ++count;
            }
            w.PatchU32(countAt, count);
        }
    }
}

void WriteScriptSection(DebugWriter& w) {
    w.U32(kTagScripts);
    const int32_t count = std::max(Script_Number(), 0);
    w.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CScript* script = Script_Data(i);
        if (!script) {
            w.U32(DEBUG_NONE);
            w.String("<unused>");
            continue;
        }
        w.U32(static_cast<uint32_t>(script->m_codeIndex) & 0x7FFFFFFF);
        const CCode* code = script->m_code;
        const bool bytecode = code && code->m_code && code->m_code->m_code;
        w.U64(bytecode ? Address(code->m_code->m_code) : 0);
        w.U64(bytecode ? BytecodeAddress(code) : 0);
        w.String(script->m_name);
    }
}

void WriteFunctionSection(DebugWriter& w) {
    w.U32(kTagFunctions);
    const int32_t builtins = Function_Count();
    w.U32(static_cast<uint32_t>(builtins));
    for (int32_t i = 0; i < builtins; ++i) {
        const char* name = nullptr;
        Function_GetInfo(i, &name, nullptr, nullptr);
        w.String(name);
    }
    const int32_t names = Variable_NameCount();
    w.S32(names);
    for (int32_t i = 0; i < names; ++i) {
        w.S32(VARIABLE_ID_FIRST_USER + i);
        w.String(Variable_NameOfId(VARIABLE_ID_FIRST_USER + i));
    }
    // From here on the debugger knows these names by id.
    Debug_SetKnownVariableLimit(VARIABLE_ID_FIRST_USER + names);
}

void WriteCreationSection(DebugWriter& w) {
    w.U32(kTagCreation);
    std::vector<int32_t> rooms;
    Room_ListIds(rooms);
    const int32_t slots = rooms.empty() ? 0 : *std::max_element(rooms.begin(), rooms.end()) + 1;
    // A count of room slots leads the section, so the debugger knows where it ends.
    w.U32(static_cast<uint32_t>(slots));
    for (int32_t index = 0; index < slots; ++index) {
        const CRoom* room = Room_Data(index);
        if (!room) {
            w.String("", 0);
            w.U32(DEBUG_NONE);
            w.U32(0);
            continue;
        }
        w.String(room->m_pName);
        if (room->m_pCreationCode) {
            w.U32(static_cast<uint32_t>(room->m_pCreationCode->m_codeIndex));
            w.U64(BytecodeAddress(room->m_pCreationCode));
        } else {
            w.U32(DEBUG_NONE);
        }
        const uint32_t countAt = w.ReserveU32();
        uint32_t count = 0;
        for (int32_t i = 0; i < room->InstanceDefinitionCount(); ++i) {
            const RoomInstanceDef* def = room->InstanceDefinition(i);
            const CCode* code = def->creation_code >= 0 ? Code_GetEntry(def->creation_code) : nullptr;
            if (!code) continue;
            w.U32(static_cast<uint32_t>(code->m_codeIndex));
            w.U64(BytecodeAddress(code));
            w.String(DebugInfo_InstanceCodeName(def->id));
            w.U32(static_cast<uint32_t>(def->id));
            ++count;
        }
        w.PatchU32(countAt, count);
    }
}

void WriteRenderState(DebugWriter& w, bool include) {
    if (!include) {
        w.U32(0);
        return;
    }
    w.U32(kRenderStates + 3);
    // LEAST(draw): the GPU render-state record and the draw colour arrive with the renderer; until
    // then the states read 0 and the colour and alpha their start values (white, opaque).
    for (int32_t i = 1; i <= kRenderStates; ++i) w.U32(0);
    w.U32(0xFFFFFF);
    w.U32(255);
    w.U32(0);
}

} // namespace

void DebugBuffer_WriteGameData(DebugWriter& w) {
    w.U32(kVersionTag);
    w.U32(kVersion);
    w.U32(kOsCode);
    WriteCodeSection(w);
    WriteObjectSection(w);
    WriteScriptSection(w);
    WriteFunctionSection(w);
    WriteCreationSection(w);
    w.U32(kTagUICreation);
    w.U32(0); // LEAST(ui): no instance stands on a UI layer yet
    w.U32(kTagTimelines);
    w.U32(0); // LEAST(runner): the timeline table joins when it lands
}

void DebugBuffer_WriteGameState(DebugWriter& w, int32_t flags, bool paused) {
    // Reading values runs accessors and getters: their errors are suppressed while the state is written.
    ErrorSuppression quiet;
    if (paused) {
        const VMFrame* frame = VM_CurrentFrame();
        if (frame) {
            // The copy an exception left may outlive the objects it names.
            const bool copy = frame == VM_ExceptionFrameCopy();
            BRObjectBase* self = copy && !Debug_IsLiveObject(frame->self) ? nullptr : frame->self;
            w.U64(Address(frame->codeWords));
            w.U32(static_cast<uint32_t>(frame->pc));
            DebugBuffer_WriteSelf(w, self, false);
            DebugBuffer_WriteSelf(w, frame->other, copy);
            DebugBuffer_WriteLocals(w, frame->locals, flags & 16);
            if ((flags & 32) && self && self->m_objectKind == OBJECT_KIND_INSTANCE) {
                w.U32(1);
                DebugBuffer_WriteInstance(w, static_cast<CInstance*>(self));
            } else {
                w.U32(0);
            }
            DebugBuffer_WriteCallStack(w, frame, flags & 64);
        } else {
            w.U64(0xFFFFFFFFFFFFFFFFull);
        }
        DebugBuffer_WriteGlobals(w, flags & 8);
        const std::string output = Debug_TakeOutput();
        w.String(output.c_str(), static_cast<uint32_t>(output.size()));
        DebugBuffer_WriteDsCounts(w);
        DebugBuffer_WriteInstanceList(w, flags & 1);
        WriteRenderState(w, flags & 2);
        DebugBuffer_WriteTextureList(w, flags & 4);
        const std::string error = Debug_TakePendingError();
        w.String(error.c_str(), static_cast<uint32_t>(error.size()));
    } else {
        DebugBuffer_WriteGlobals(w, flags & 8);
        DebugBuffer_WriteDsCounts(w);
        DebugBuffer_WriteInstanceList(w, flags & 1);
    }
}
