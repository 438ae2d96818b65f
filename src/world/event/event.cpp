#include "world/event/event.h"

#include <cinttypes>

#include "base/data_file.h"
#include "runtime/code_entry.h"

bool CEvent::Load(const FileView& view, uint64_t actionList) {
    m_code = nullptr;
    if (!view.Has(actionList, 4))
        return DataFile_Error("an action list at offset %" PRIu64 " lies outside the file", actionList);
    if (view.U32(actionList) == 0) return true;
    if (!view.Has(actionList + 4, 4))
        return DataFile_Error("an action list at offset %" PRIu64 " lies outside the file", actionList);
    const uint32_t action = view.U32(actionList + 4);
    if (action == 0) return true;
    if (!view.Has(action, 36))
        return DataFile_Error("the action record at offset %u lies outside the file", action);
    const int32_t index = view.I32(action + 32);
    if (index == -1) return true;
    // The code table owns the entry, so an event has nothing to release.
    m_code = Code_GetEntry(Code_Add(index, 0));
    return true;
}

void CEvent::Execute(BRObjectBase* self, BRObjectBase* other) const {
    if (!m_code) return;
    ScopedRValue result;
    Code_Execute(self, other, m_code, result, 0);
}
