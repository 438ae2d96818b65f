// The external-call built-ins of the "Misc.." group: external_define, external_call and
// external_free, registered only when neither -steam nor the header's no-external-calls option
// bit is set.
#pragma once

// external_define (-1), external_call (-1), external_free (1), in this order.
void ExternalFunctions_Register();
