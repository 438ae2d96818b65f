#include "runner/extension/extension_package.h"

#include <cstdio>
#include <cstring>

#include "base/memory_manager.h"
#include "base/random.h"
#include "runtime/call_operations.h"

template <typename T>
void CExtensionArray<T>::Resize(int32_t n) {
    if (n < 0) n = 0;
    for (int32_t i = n; i < count_; ++i) delete items_[i];
    if (n == 0) {
        MemMgr_Free(items_);
        items_ = nullptr;
    } else {
        // Growth is zero-filled, then every new slot gets its entry.
        items_ = static_cast<T**>(MemMgr_Realloc(items_, static_cast<uint64_t>(n) * sizeof(T*)));
        for (int32_t i = count_; i < n; ++i) items_[i] = new T();
    }
    capacity_ = count_ = n;
}

template class CExtensionArray<CExtensionFunction>;
template class CExtensionArray<CExtensionFile>;
template class CExtensionArray<CExtensionOption>;

void Extension_SetText(char*& field, const char* text) {
    char* copy = String_Duplicate(text);
    MemMgr_Free(field);
    field = copy;
}

CExtensionFunction::CExtensionFunction() {
    for (int32_t& type : m_argumentTypes) type = 2;
}

CExtensionFunction::~CExtensionFunction() {
    MemMgr_Free(m_name);
    MemMgr_Free(m_externalName);
}

CExtensionFile::~CExtensionFile() {
    MemMgr_Free(m_fileName);
    MemMgr_Free(m_initName);
    MemMgr_Free(m_finalName);
}

CExtensionOption::~CExtensionOption() {
    MemMgr_Free(m_name);
    MemMgr_Free(m_value);
    MemMgr_Free(m_decodedText);
}

CExtensionPackage::CExtensionPackage() {
    Clear();
}

CExtensionPackage::~CExtensionPackage() {
    MemMgr_Free(m_name);
    MemMgr_Free(m_version);
    MemMgr_Free(m_ownerName);
    MemMgr_Free(m_fourthText);
}

void CExtensionPackage::Clear() {
    Extension_SetText(m_name, nullptr);
    Extension_SetText(m_version, nullptr);
    Extension_SetText(m_fourthText, nullptr);
    char owner[32];
    snprintf(owner, sizeof owner, "temp%d", static_cast<int>(Random_Int(999)));
    Extension_SetText(m_ownerName, owner);
    m_files.Resize(0);
    m_options.Resize(0);
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_files.Count(); ++i) {
        const CExtensionFile* file = m_files.At(i);
        for (int32_t j = 0; j < file->m_functions.Count(); ++j) {
            CExtensionFunction* function = file->m_functions.At(j);
            if (function->m_name && strcmp(function->m_name, name) == 0) return function;
            if (function->m_externalName && strcmp(function->m_externalName, name) == 0) return function;
        }
    }
    return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* name) const {
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_options.Count(); ++i) {
        CExtensionOption* option = m_options.At(i);
        if (option->m_name && strcmp(option->m_name, name) == 0) return option;
    }
    return nullptr;
}

bool CExtensionPackage::IsEngines() const {
    return m_ownerName && strcmp(m_ownerName, "BreloGames") == 0;
}
