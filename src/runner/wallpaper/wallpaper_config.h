// The live-wallpaper mode's settings (-wallpaper): the configuration the game describes with
// wallpaper_set_config, the values the companion process sends for it, and the companion's data
// feeds the game subscribes to with wallpaper_set_subscriptions.
//
// State (kept until replaced, not reset between rooms): the configuration object {"type":
// "config", "value": the configuration struct}, null until wallpaper_set_config succeeds; the
// definition message (JSON of {"type": "config_definition", "value": the definition}); the initial
// configuration (JSON of the struct first built); the subscription-data object {"type":
// "subscription_data", "value": a struct}, null until wallpaper_set_subscriptions succeeds; and
// the subscriptions message (JSON of {"type": "subscriptions", "value": {"subscriber":
// "win_runner", "subscriptions": the names}}). The objects stay alive in the global object
// container; the texts are memory-manager blocks.
//
// A definition is an array of member structs, read by exact name: "type" ("section" marks a
// section), "name", "value" and "children"; other properties travel to the companion untouched.
// Errors go through the runtime error reporter (so on the main thread they raise):
//   "Error in LiveWallpaper config definition. Expected array."
//   "Error in LiveWallpaper config definition. Array members should be objects."
//   "Error in LiveWallpaper config definition. Expected array in children property in section."
//   "Error in LiveWallpaper config definition. Unsupported value of property '%s' of kind '%i'."
//   "Error parsing LiveWallpaper initial config."
//   "Error in LiveWallpaper config update. Expected object as argument."
//   "JSON parse error of LiveWallpaper config update."
//   "Error in LiveWallpaper subscriptions definition. Array members should be strings."
#pragma once

struct RValue;

// Registers wallpaper_set_config and wallpaper_set_subscriptions (the "Multiplayer.." group).
void WallpaperFunctions_Register();
// Provides the getters of the built-in variables wallpaper_config and wallpaper_subscription_data
// (BuiltinVariable_Provide, from Runner_RegisterHooks). Before the matching set call each fails.
void Wallpaper_ProvideVariables();

// A configuration update: with a configuration object whose value is a struct, the value is
// replaced by the given struct and the Other event 79 goes to every instance. Nothing without a
// configuration object.
void Wallpaper_ApplyConfigUpdate(const RValue* value);
// "config_reset": the initial configuration applied again, then the "config" message sent.
void Wallpaper_ResetConfig();
// New subscription data, as an update of the subscription-data object, with the Other event 81.
void Wallpaper_ReplaceSubscriptionData(const RValue* value);
// After "connected": the definition, "config" and subscriptions messages, each only when set.
void Wallpaper_SendSettings();

// The current texts (null while not set), for the companion connection and tests.
const char* Wallpaper_DefinitionMessage();
const char* Wallpaper_SubscriptionsMessage();

// Forgets the state (runner shut-down).
void Wallpaper_Free();
