// The authoring layer of compiled scripts: the C++ form of the game's script functions. It is sugar
// over the runtime's operations (values, variable access, calls, with statements, exceptions), so a
// line of script is about a line of C++:
//
//     TXL_VAR(hp);
//     TXL_FUNC(show_debug_message);
//
//     TXL_SCRIPT(scr_heal) {                       // function scr_heal(amount) {
//         TXL_ENTER(scr_heal);
//         c.Self(v_hp) += c.Arg(0);                //     hp += amount;
//         if (c.Self(v_hp) > 100) c.Self(v_hp) = 100;  // if (hp > 100) hp = 100;
//         c.Call(f_show_debug_message, c.Self(v_hp));  // show_debug_message(hp);
//         return c.Return(result, c.Self(v_hp));  //     return hp;
//     }                                            // }
//
// Values (txl/value.h) own their payload and release it on scope exit; variable references
// (txl/vars.h) read and write through the runtime; the context (txl/script.h) keeps the stack-trace
// frame, self, other and the arguments; name slots (txl/slots.h) are bound by name at load.
#pragma once

#include "runtime/txl/script.h"
#include "runtime/txl/slots.h"
#include "runtime/txl/value.h"
#include "runtime/txl/vars.h"
