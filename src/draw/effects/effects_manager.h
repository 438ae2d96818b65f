// The effects manager: the effect types, the effects of room layers from game start to game end,
// the once-per-frame "step" of every effect, the room hooks, and the pool of temporary surfaces the
// filters draw through.
//
// The operations behind the effect built-ins (`fx_create` and its family, the layer effect
// built-ins) are CreateEffect and EffectInstance's parameter operations (effect_instance.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/effects/effect_type_table.h"

class CInstance;
class CRoom;
class EffectInstance;
struct RoomLayer;

struct TempSurfaceEntry {
    int32_t width = 0, height = 0;
    int32_t surface = -1;
    int64_t lastRelease = -1; // the frame counter at its last release; -1 never released
    bool inUse = false;
};

class EffectsManager {
public:
    EffectTypeTable& Types() { return m_types; }

    // The effect of the type (found or made by Find): kind 2 builds a struct with the constructor
    // script of the host name on the constructor host instance, kind 1 a FilterHost on the shader of
    // the host name; then the instance around it with its defaults and "txAffectsSingleLayerOnly"
    // 0. Null when the script or shader does not exist, or for any other kind.
    EffectInstance* CreateEffect(const char* typeName);

    // Once per game: the previous constructor host instance goes, the default types of layers named
    // "effect_..." or "filter_..." without effect data are made, then the effect of every layer of
    // every room.
    void GameStart();
    // The layer's effect from its effect data (parameters set raw, the single-layer flag), or for a
    // layer named "effect_..." or "filter_..." without data and effect, the effect "_" + name; the
    // layer enters the room's effect-layer list.
    void CreateLayerEffect(CRoom* room, RoomLayer* layer);
    // The step's effects stage: pending enabled flags, one "step" per effect instance, the idle
    // temporary surfaces freed, the frame counter raised.
    void Step();
    // Calls the method of the host of every effect layer of the room (null: the current room);
    // only visible layers when asked.
    void BroadcastHook(const char* name, CRoom* room, bool visibleOnly);
    // Game end or restart: every effect layer of every room loses its effect, the lists empty, the
    // constructor host instance goes, every pooled surface is freed.
    void Clear();
    // Shut-down and tests (a new data file): Clear without the rooms (they are gone), every type
    // freed, the frame counter back to 0.
    void Reset();

    // A pooled surface of the size not in use, else a new rgba8unorm one -> its id (-1 when none
    // can be made).
    int32_t AcquireTempSurface(int32_t width, int32_t height);
    // Marks the surface's entries free at the current frame; a surface not in use is warned about.
    void ReleaseTempSurface(int32_t surface);
    const std::vector<TempSurfaceEntry>& TempSurfaces() const { return m_temp; }

    int64_t Frame() const { return m_frame; }
    // The instance script constructors run on: an instance of the internal object, made at the
    // first script effect of a game and kept (rooted) until the game ends.
    CInstance* ConstructorHost();
    bool GameStartDone() const { return m_gameStartDone; }

    // The microsecond clock the filters' time reads (the runner's clock unless a test sets one).
    using Clock = int64_t (*)();
    void SetClock(Clock clock) { m_clock = clock; }
    int64_t Now() const;

private:
    void ReleaseConstructorHost();

    EffectTypeTable m_types;
    CInstance* m_constructorHost = nullptr;
    bool m_gameStartDone = false;
    int64_t m_frame = 0;
    std::vector<TempSurfaceEntry> m_temp;
    Clock m_clock = nullptr;
};

extern EffectsManager g_EffectsManager;
