#include "runtime/text_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/asset_names.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/string_record.h"

// --- the nested-container set --------------------------------------------------------------------------

namespace {

const void** g_Nested = nullptr; // sorted by address
int g_NestedCount = 0;
int g_NestedCapacity = 0;

// Arrays and structs being written around the current value; strings are quoted when above 0.
int g_NestingDepth = 0;

// The first slot whose pointer is not below `container`.
int NestedLowerBound(const void* container) {
    int low = 0, high = g_NestedCount;
    while (low < high) {
        int mid = (low + high) / 2;
        if (g_Nested[mid] < container)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace

bool NestedContainers_Contains(const void* container) {
    int at = NestedLowerBound(container);
    return at < g_NestedCount && g_Nested[at] == container;
}

void NestedContainers_Add(const void* container) {
    int at = NestedLowerBound(container);
    if (at < g_NestedCount && g_Nested[at] == container) return;
    if (g_NestedCount == g_NestedCapacity) {
        int capacity = g_NestedCapacity == 0 ? 10 : g_NestedCapacity * 3 / 2;
        auto* grown = static_cast<const void**>(
            MemMgr_Realloc(g_Nested, sizeof(void*) * static_cast<size_t>(capacity)));
        if (!grown) return;
        g_Nested = grown;
        g_NestedCapacity = capacity;
    }
    memmove(g_Nested + at + 1, g_Nested + at, sizeof(void*) * static_cast<size_t>(g_NestedCount - at));
    g_Nested[at] = container;
    ++g_NestedCount;
}

void NestedContainers_Remove(const void* container) {
    int at = NestedLowerBound(container);
    if (at >= g_NestedCount || g_Nested[at] != container) {
        g_pDebugConsole->Output("This should not happen\n");
        return;
    }
    memmove(g_Nested + at, g_Nested + at + 1, sizeof(void*) * static_cast<size_t>(g_NestedCount - at - 1));
    --g_NestedCount;
}

// --- output target -------------------------------------------------------------------------------------

namespace {

void Append(char** position, char** start, size_t* capacity, const char* text, size_t length) {
    size_t used = *start ? static_cast<size_t>(*position - *start) : 0;
    if (*capacity - used < length + 1 || !*start) {
        size_t needed = used + length + 1;
        size_t grown = *capacity * 2 > needed + 1 ? *capacity * 2 : needed + 1;
        auto* area = static_cast<char*>(MemMgr_Realloc(*start, grown));
        if (!area) return; // reported by the memory manager
        *start = area;
        *capacity = grown;
        *position = area + used;
    }
    memcpy(*position, text, length);
    *position += length;
    **position = '\0';
}

void AppendText(char** position, char** start, size_t* capacity, const char* text) {
    Append(position, start, capacity, text, strlen(text));
}

// Keeps the set and the depth balanced when a toString call or an element raises a script error.
struct NestedScope {
    const void* container;
    explicit NestedScope(const void* c) : container(c) { NestedContainers_Add(c); }
    ~NestedScope() { NestedContainers_Remove(container); }
};
struct DepthScope {
    int saved;
    explicit DepthScope(int depth) : saved(g_NestingDepth) { g_NestingDepth = depth; }
    ~DepthScope() { g_NestingDepth = saved; }
};

void AppendArray(char** position, char** start, size_t* capacity, RValueArray* array) {
    if (!array) {
        AppendText(position, start, capacity, "null");
        return;
    }
    DepthScope depth(g_NestingDepth + 1);
    if (NestedContainers_Contains(array)) {
        AppendText(position, start, capacity, "\"Warning: recursive array found\"");
        return;
    }
    NestedScope nested(array);
    AppendText(position, start, capacity, "[ ");
    // Each element is read as a script read by index does (an accessor property through its
    // getter) into a copy of its own, and the length is read again for every element: a getter or
    // an element's toString may change the array.
    RValue arrayValue;
    arrayValue.pArray = array;
    arrayValue.flags = 0;
    arrayValue.kind = VALUE_ARRAY;
    for (int32_t i = 0; i < array->length; ++i) {
        if (i > 0) AppendText(position, start, capacity, ",");
        ScopedRValue element;
        Array_IndexValue(&element, &arrayValue, nullptr, i, false, false);
        RValue_AppendText(position, start, capacity, &element);
    }
    AppendText(position, start, capacity, " ]");
}

void AppendObject(char** position, char** start, size_t* capacity, BRObjectBase* object) {
    if (!object) {
        AppendText(position, start, capacity, "null");
        return;
    }
    DepthScope depth(g_NestingDepth + 1);
    if (NestedContainers_Contains(object)) {
        AppendText(position, start, capacity, "\"Warning: recursive struct found\"");
        return;
    }
    NestedScope nested(object);
    ScopedRValue result;
    bool called;
    {
        DepthScope callDepth(0);
        called = Object_CallToString(object, &result);
    }
    if (called && result.kind == VALUE_STRING && result.pString && result.pString->text) {
        Append(position, start, capacity, result.pString->text, RefString_Length(result.pString));
    }
}

void AppendRef(char** position, char** start, size_t* capacity, const RValue* value) {
    int32_t type = RValue_RefType(*value);
    int32_t index = RValue_RefIndex(*value);
    char text[256];
    if (RefType_IsAsset(type) && index >= 0) {
        const char* name = Asset_GetName(index, type & 0xFFFFFF);
        if (strcmp(name, "<undefined>") != 0) {
            snprintf(text, sizeof text, "ref %s ", RefType_Name(type));
            AppendText(position, start, capacity, text);
            AppendText(position, start, capacity, name);
            return;
        }
    }
    snprintf(text, sizeof text, "ref %s %d", RefType_Name(type), index);
    AppendText(position, start, capacity, text);
}

} // namespace

void TextOut_Append(char** position, char** start, size_t* capacity, const char* text) {
    if (text) AppendText(position, start, capacity, text);
}

void RValue_AppendMemberText(char** position, char** start, size_t* capacity, const RValue* value) {
    DepthScope depth(g_NestingDepth + 1);
    RValue_AppendText(position, start, capacity, value);
}

namespace {

// "%.2f" of a value below 1e13 in magnitude, without the general conversion: hundredths rounded
// from the exact product value x 100, halves to even, as the exact-decimal rule of "%.2f" does.
// The product's rounding error comes back exactly from fma, so a value just below a half (2.675 is
// 2.67499999...) rounds down as printf rounds it.
int SmallReal_ToText(double value, char* buffer) {
    double magnitude = std::fabs(value);
    double product = magnitude * 100.0;
    double error = std::fma(magnitude, 100.0, -product); // exact: magnitude x 100 = product + error
    double whole = std::floor(product);
    // Both steps are exact below 2^52; a nonzero distance from the half is at least one unit of
    // the product's last place, so the error (at most half of one) only decides an exact half.
    double fromHalf = (product - whole) - 0.5;
    auto hundredths = static_cast<uint64_t>(whole);
    if (fromHalf > 0 || (fromHalf == 0 && (error > 0 || (error == 0 && (hundredths & 1) != 0)))) ++hundredths;
    char* out = buffer;
    if (std::signbit(value)) *out++ = '-';
    out = std::to_chars(out, buffer + REAL_TEXT_SIZE - 4, hundredths / 100).ptr;
    unsigned cents = static_cast<unsigned>(hundredths % 100);
    out[0] = '.';
    out[1] = static_cast<char>('0' + cents / 10);
    out[2] = static_cast<char>('0' + cents % 10);
    out[3] = '\0';
    return static_cast<int>(out + 3 - buffer);
}

} // namespace

int Real_ToText(double value, char* buffer) {
    if (std::isnan(value)) return snprintf(buffer, REAL_TEXT_SIZE, "NaN");
    if (std::isinf(value)) return snprintf(buffer, REAL_TEXT_SIZE, value < 0 ? "-inf" : "inf");
    // Only values inside the int64 range may be truncated; 2^63 and above print with decimals.
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        long long whole = static_cast<long long>(value);
        // std::to_chars prints exactly what "%lld" and "%.2f" print, without the format parsing.
        if (static_cast<double>(whole) == value) {
            char* end = std::to_chars(buffer, buffer + REAL_TEXT_SIZE - 1, whole).ptr;
            *end = '\0';
            return static_cast<int>(end - buffer);
        }
    }
    if (std::fabs(value) < 1e13) return SmallReal_ToText(value, buffer);
    char* end = std::to_chars(buffer, buffer + REAL_TEXT_SIZE - 1, value, std::chars_format::fixed, 2).ptr;
    *end = '\0';
    return static_cast<int>(end - buffer);
}

void RValue_AppendText(char** position, char** start, size_t* capacity, const RValue* value) {
    char text[REAL_TEXT_SIZE];
    switch (value->kind & KIND_MASK) {
    case VALUE_REAL: {
        int length = Real_ToText(value->val, text);
        Append(position, start, capacity, text, static_cast<size_t>(length));
        return;
    }
    case VALUE_STRING: {
        const RefCountedString* record = value->pString;
        if (!record || !record->text) return;
        bool quoted = g_NestingDepth > 0;
        if (quoted) AppendText(position, start, capacity, "\"");
        Append(position, start, capacity, record->text, RefString_Length(record));
        if (quoted) AppendText(position, start, capacity, "\"");
        return;
    }
    case VALUE_ARRAY:
        AppendArray(position, start, capacity, value->pArray);
        return;
    case VALUE_PTR:
        if (value->ptr) {
            snprintf(text, sizeof text, "%p", value->ptr);
            AppendText(position, start, capacity, text);
        } else {
            AppendText(position, start, capacity, "null");
        }
        return;
    case VALUE_UNDEFINED:
        AppendText(position, start, capacity, "undefined");
        return;
    case VALUE_OBJECT:
        AppendObject(position, start, capacity, value->pObj);
        return;
    case VALUE_INT32:
        snprintf(text, sizeof text, "%d", value->v32);
        AppendText(position, start, capacity, text);
        return;
    case VALUE_INT64:
        snprintf(text, sizeof text, "%lld", static_cast<long long>(value->v64));
        AppendText(position, start, capacity, text);
        return;
    case VALUE_BOOL:
        AppendText(position, start, capacity, value->val != 0.0 ? "1" : "0");
        return;
    case VALUE_REF:
        AppendRef(position, start, capacity, value);
        return;
    case VALUE_UNSET:
        ReportRuntimeError("STRING argument is unset");
        return;
    default: // vec3, vec4, vec44, accessor, null, iterator
        return;
    }
}

namespace {
struct OwnedArea {
    char* start = nullptr;
    ~OwnedArea() { MemMgr_Free(start); }
    char* Take() {
        char* taken = start;
        start = nullptr;
        return taken;
    }
};
} // namespace

char* RValue_TextForm(const RValue* value) {
    OwnedArea area;
    size_t capacity = 0;
    char* position = nullptr;
    RValue_AppendText(&position, &area.start, &capacity, value);
    if (!area.start) TextOut_Append(&position, &area.start, &capacity, "");
    return area.Take();
}

// --- string repetition ---------------------------------------------------------------------------------

void String_Repeat(RValue* target, const RValue* str) {
    int32_t count = RValue_ToInt32(target);
    const char* text = EmptyText();
    size_t length = 0;
    if ((str->kind & KIND_MASK) == VALUE_STRING && str->pString && str->pString->text) {
        text = str->pString->text;
        length = RefString_Length(str->pString);
    }
    struct OwnedBuffer : TextBuffer {
        ~OwnedBuffer() { TextBuffer_Free(this); }
    } buffer;
    if (count > 0 && length > 0) {
        uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(count);
        if (total >= static_cast<uint64_t>(INT32_MAX)) {
            ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                               static_cast<unsigned long long>(total + 1));
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            char* at = TextBuffer_Reserve(&buffer, static_cast<int32_t>(length) + 1);
            if (!at) return;
            memcpy(at, text, length);
            at[length] = '\0';
            buffer.length += static_cast<int32_t>(length);
        }
    }
    RValue_SetStringLength(target, buffer.data ? buffer.data : EmptyText(),
                           static_cast<uint32_t>(buffer.length));
}
