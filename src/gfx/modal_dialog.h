// The renderer's hook before any message box or modal dialog.
#pragma once

// Called before a modal dialog opens; the renderer needs nothing done.
void BeforeModalDialog();
