#include "runner/save/game_save.h"

#include <memory>

#include "base/console.h"
#include "draw/camera_manager.h"
#include "input/input_records.h"
#include "io/buffer.h"
#include "io/buffer_io.h"
#include "io/buffer_table.h"
#include "io/file_write.h"
#include "io/global_save.h"
#include "runner/datafile/game_header.h"
#include "runner/debugger/debug_link.h"
#include "runner/host_state.h"
#include "world/event/event_context.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

constexpr int kFileBufferSize = 128 * 1024;

bool WriteRooms(IBuffer* buffer) {
    BufferWriter w(buffer);
    const int32_t slots = Room_RunningSlotCount();
    w.S32(slots);
    w.S32(Room_LastInstanceId());
    w.S32(Room_LastTileId());
    bool ok = w.ok();
    for (int32_t i = 0; i < slots; ++i) {
        CRoom* room = Room_RunningRoom(i);
        BufferWriter mark(buffer);
        mark.Flag(room != nullptr);
        ok = mark.ok() && ok;
        if (room) ok = room->Serialise(buffer) && ok;
    }
    return ok;
}

} // namespace

bool GameSave_WriteHeader(IBuffer* buffer) {
    BufferWriter w(buffer);
    w.S32(SAVE_FORMAT_MARK);
    w.S32(static_cast<int32_t>(g_GameHeader.gameId[0]));
    w.S32(g_CurrentRoom);
    w.S32(g_RoomChangeCode);
    w.S32(g_TransitionKind);
    w.S32(g_Score);
    w.Flag(g_CaptionScore.show);
    w.Flag(g_ShowScoreAssigned);
    w.String(g_CaptionScore.text);
    w.S32(g_Lives);
    w.Flag(g_CaptionLives.show);
    w.String(g_CaptionLives.text);
    w.F64(g_Health);
    w.Flag(g_CaptionHealth.show);
    w.String(g_CaptionHealth.text);
    w.S32(g_CursorSprite);
    w.S32(static_cast<int32_t>(g_FrameCount));
    w.Flag(g_DrawEnabled);
    return w.ok();
}

bool IO_WriteSaveState(IBuffer* buffer) {
    BufferWriter w(buffer);
    w.S32(SAVE_FORMAT_MARK);
    const int32_t count = InputRecords_Count();
    w.S32(count);
    const InputRecord* records = InputRecords();
    for (int32_t i = 0; i < count; ++i) {
        for (int16_t h : records[i].half) w.S16(h);
        for (int32_t v : records[i].word) w.S32(v);
    }
    return w.ok();
}

bool GameSave_Write(IBuffer* buffer) {
    bool ok = GameSave_WriteHeader(buffer);
    ok = Variable_Global_Serialise(buffer) && ok;
    ok = g_CameraManager.WriteState(buffer) && ok;
    ok = WriteRooms(buffer) && ok;
    ok = IO_WriteSaveState(buffer) && ok;
    if (g_GameHeader.debugLogOff == 0) Debug_QueueLogMessage(DEBUG_LOG_GAME_FLOW, "Save game");
    return ok;
}

bool GameSave_ToBuffer(int32_t bufferIndex) {
    IBuffer* buffer = GetIBuffer(bufferIndex);
    return buffer && GameSave_Write(buffer);
}

void GameSave_ToFile(const char* name) {
    auto buffer = std::make_unique<Buffer_Standard>(kFileBufferSize, BUFFER_GROW, 1);
    const char* why = "the game could not be written";
    if (GameSave_Write(buffer.get()) && WriteSaveFile(name, buffer->data, buffer->usedSize, &why)) return;
    g_pDebugConsole->Output("WARNING: Game save failed, %s: %s\n", name ? name : "(null)", why);
}
