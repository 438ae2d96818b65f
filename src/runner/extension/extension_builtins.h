// The built-ins of extension packages and library functions, registered in the "Misc.." group.
#pragma once

#include "runtime/value.h"

class BRObjectBase;

// external_define, external_call and external_free: registered only when neither -steam nor the
// header's option bit 0x1000 turns library calls off.
void ExternalFunctions_Register();
// extension_exists and the five package getters.
void ExtensionFunctions_Register();

void F_ExternalDefine(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args);
void F_ExternalCall(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args);
void F_ExternalFree(RValue& result, BRObjectBase* self, BRObjectBase* other, int argc, RValue* args);
