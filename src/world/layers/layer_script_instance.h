// The layer script instance: one hidden instance of the internal object at (0, 0) with id 0, self
// and other of the layers' begin and end scripts. Made when a layer gets such a script, dropped
// when a room's element run-time parts are released and when the pools are made; a collector root
// while a room runs.
#pragma once

class CInstance;

CInstance* Layer_ScriptInstance(); // null when there is none
void Layer_EnsureScriptInstance();
// Forgets it: deleted at once while the collector is off, else left to the collector.
void Layer_DropScriptInstance();
