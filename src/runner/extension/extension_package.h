// The extension packages of the data file's EXTN chunk: named groups of files, each file with the
// functions scripts call by name and an optional initialisation and finalisation function, and
// the packages' named options.
//
// Every text field is a private copy (String_Duplicate), freed on replacement and destruction; a
// text the file leaves out is null. Each owned array resizes as the data file's loader asks:
// entries at and above the new count are deleted, new entries are default-constructed, and
// capacity and count both become the new count.
#pragma once

#include <cstdint>

class CExtensionPackage;

// A growable array of owned pointers: capacity, pointer, count.
template <typename T>
class CExtensionArray {
public:
    CExtensionArray() = default;
    ~CExtensionArray() { Resize(0); }
    CExtensionArray(const CExtensionArray&) = delete;
    CExtensionArray& operator=(const CExtensionArray&) = delete;

    // n below 0 counts as 0.
    void Resize(int32_t n);
    int32_t Count() const { return count_; }
    T* At(int32_t i) const { return i >= 0 && i < count_ ? items_[i] : nullptr; }

private:
    int32_t capacity_ = 0;
    T** items_ = nullptr;
    int32_t count_ = 0;
};

// Replaces a text field by a copy of `text` (null stays null).
void Extension_SetText(char*& field, const char* text);

class CExtensionFunction {
public:
    CExtensionFunction();
    virtual ~CExtensionFunction();
    CExtensionFunction(const CExtensionFunction&) = delete;
    CExtensionFunction& operator=(const CExtensionFunction&) = delete;

    static constexpr int32_t kMaxArguments = 16;

    char* m_name = nullptr;         // the name scripts use
    char* m_externalName = nullptr; // the export looked up in the library
    int32_t m_callKind = 0;         // 12: the plain C convention; else the decorated one
    int32_t m_id = 0;               // runtime id 500000 + this
    int32_t m_argumentCount = -1;   // as declared; only the first 16 types are kept
    int32_t m_argumentTypes[kMaxArguments];
    int32_t m_returnType = 2;               // 1 string, else number
    CExtensionPackage* m_package = nullptr; // set when the package's library functions are bound
};

class CExtensionFile {
public:
    CExtensionFile() = default;
    virtual ~CExtensionFile();
    CExtensionFile(const CExtensionFile&) = delete;
    CExtensionFile& operator=(const CExtensionFile&) = delete;

    char* m_fileName = nullptr;
    int32_t m_kind = 0; // 5: its functions cannot be called on this platform
    char* m_initName = nullptr;
    char* m_finalName = nullptr;
    CExtensionArray<CExtensionFunction> m_functions;
};

class CExtensionOption {
public:
    CExtensionOption() = default;
    virtual ~CExtensionOption();
    CExtensionOption(const CExtensionOption&) = delete;
    CExtensionOption& operator=(const CExtensionOption&) = delete;

    char* m_name = nullptr;
    char* m_value = nullptr;       // base64
    int32_t m_type = 0;            // 0 bool, 1 number, 2 string
    char* m_decodedText = nullptr; // the decoded text, kept for the interface's text lookups
};

class CExtensionPackage {
public:
    CExtensionPackage(); // cleared
    virtual ~CExtensionPackage();
    CExtensionPackage(const CExtensionPackage&) = delete;
    CExtensionPackage& operator=(const CExtensionPackage&) = delete;

    // Forgets the texts, draws a new owner name ("temp" and Random_Int(999)) and deletes every
    // file and option.
    void Clear();
    // The first function, over the files and their functions in order, whose name equals the
    // text, or else whose external name does; null.
    CExtensionFunction* FindFunction(const char* name) const;
    // The first option of that name, or null.
    CExtensionOption* FindOption(const char* name) const;
    // The engine's own packages ("BreloGames") bind no library and count toward no id table.
    bool IsEngines() const;

    char* m_name = nullptr;
    char* m_version = nullptr;
    char* m_ownerName = nullptr;
    char* m_fourthText = nullptr; // stored, not read
    CExtensionArray<CExtensionFile> m_files;
    CExtensionArray<CExtensionOption> m_options;
};
