// The dispatch pass (the "Do The Work" stage): every chunk to the loader of the subsystem that
// owns it, then the binding of the compiled code.
#include <cinttypes>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/data_file.h"
#include "draw/camera_manager.h"
#include "gfx/background.h"
#include "gfx/embedded_images.h"
#include "gfx/font/font_sdf.h"
#include "gfx/font/font_table.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "runner/datafile/chunk_table.h"
#include "runner/datafile/optn.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/bytecode/vm.h"
#include "runtime/code_entry.h"
#include "runtime/collector.h"
#include "runtime/functions/compiled_binding.h"
#include "runtime/global_object.h"
#include "runtime/scripts/script.h"
#include "runtime/variable_names.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room_table.h"

namespace {

// Empties the asset tables a new file fills, in this order: sprites, tilesets and backgrounds,
// paths, scripts, fonts, timelines, object types, rooms; then the game options and the camera
// manager with its default camera; the language tables, the asset tags and the particle-system
// assets with the particle tables. The tables of subsystems still to
// come join at their places.
void ResetTables() {
    Background_Clear();
    Script_Init();
    Font_Init();
    TimeLine_Init();
    // Instances point at object types: the rooms and the carried-over instances go first.
    Runner_ClearPersistent();
    Room_InitTables();
    Object_InitTable();
    Options_Reset();
    g_CameraManager.Clear();
    Camera_CreateDefault();
    TextureGroup_FreeAll();
    EmbeddedImage_Clear();
    Language_Free();
    Tags_Free();
    ParticleSystemAssets_Reset();
}

// The compiled code's global variables get their ids before any chunk loads.
void RegisterGlobalVariables(const CompiledCodeDescriptor* d) {
    int32_t globals = 0;
    int32_t instances = 0;
    if (d) {
        if (d->globalVariableCount >= 1) globals = d->globalVariableCount;
        if (d->instanceVariableCount >= 1) instances = d->instanceVariableCount;
    }
    // Variables the header pass took from VARI keep their ids: the byte code holds them already.
    if (!g_DataFile.variablesFromFile) Code_Variable_Init(globals, instances, 0);
    if (d) Variable_BindGlobalSlots(d->variableSlots, globals);
    GlobalObject_Create(globals);
}

} // namespace

bool Runner_DispatchChunks(const uint8_t* image, int64_t size) {
    g_pStartupConsole->Output("initialise everything! %p, %u\n", static_cast<const void*>(image),
                              static_cast<uint32_t>(size));
    if (g_DataFile.view.Base() != image || g_DataFile.view.Size() != static_cast<uint64_t>(size)) {
        const std::string path = g_DataFile.path;
        // Another image than the header pass saw: nothing of that pass applies to it.
        DataFile_Begin(const_cast<uint8_t*>(image), size > 0 ? static_cast<uint64_t>(size) : 0, path.c_str());
        VM_SetStringTable(nullptr, nullptr, 0); // the header pass's strings were another file's
        CodeRecords records;
        records.image = g_DataFile.view.Base();
        records.imageSize = g_DataFile.view.Size();
        Code_SetRecords(records);
    }
    ResetTables();
    // Objects made while the file loads are born old; the collector's thread runs from here on.
    GC_SetHeadless(g_Headless);
    GC_StartThread();
    GC_SetAllocationGeneration(GC_GENERATION_COUNT - 1);
    struct YoungAgain {
        ~YoungAgain() { GC_SetAllocationGeneration(0); }
    } youngAgain;
    RegisterGlobalVariables(Runner_Descriptor());

    // A file whose FORM size is wrong is refused (reported), not loaded as an empty game.
    if (!image || !DataFile_CheckForm(g_DataFile.view)) return false;

    bool result = true;
    ChunkWalk walk(g_DataFile.view);
    DataChunk chunk;
    while (walk.Next(chunk)) {
        const std::string tag = ChunkTagText(chunk.tag);
        g_pStartupConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", tag.c_str(), chunk.size,
                                  chunk.size / 1048576.0);
        if (chunk.size == 0) continue;
        const ChunkTableRow* row = ChunkTable_Find(chunk.tag);
        if (!row || !row->dispatch) {
            g_pDebugConsole->Output("unknown Chunk %s:%d\n", tag.c_str(), static_cast<int32_t>(chunk.tag));
            DataFile_Error("unknown chunk %s at offset %" PRIu64, tag.c_str(), chunk.header);
            result = false;
            continue;
        }
        if (!row->dispatch(chunk)) return false;
    }
    if (walk.Failed()) return false;
    if (!Room_CheckOrder()) return false;

    EmbeddedImage_FindFallback();
    Font_InitSDFShaders();
    Runner_BindCompiledCode();
    return result;
}

bool LoadGameData() {
    g_pStartupConsole->Output("LoadGameData()\n");
    return Runner_DispatchChunks(Game_FileImage(), Game_FileSize());
}
