#include "runtime/string_format.h"

#include <cstring>
#include <string>

#include "base/memory_manager.h"
#include "runtime/string_record.h"
#include "runtime/text_form.h"

namespace {

std::string TextOf(const RValue* value) {
    if ((value->kind & KIND_MASK) == VALUE_STRING) {
        return value->pString && value->pString->text
                   ? std::string(value->pString->text, RefString_Length(value->pString))
                   : std::string();
    }
    char* text = RValue_TextForm(value);
    std::string s = text ? text : "";
    MemMgr_Free(text);
    return s;
}

} // namespace

void F_StringInternal(RValue& result, BRObjectBase*, BRObjectBase*, int32_t argc, RValue* args) {
    if (argc <= 0) {
        RValue_SetString(&result, "");
        return;
    }
    const std::string format = TextOf(&args[0]);
    if (argc == 1) {
        RValue_SetStringLength(&result, format.data(), static_cast<uint32_t>(format.size()));
        return;
    }
    std::string out;
    for (size_t i = 0; i < format.size();) {
        // "{{" and "}}" are copied as they stand, with what they enclose.
        if ((format[i] == '{' || format[i] == '}') && i + 1 < format.size() && format[i + 1] == format[i]) {
            out.append(format, i, 2);
            i += 2;
            continue;
        }
        if (format[i] == '{') {
            size_t j = i + 1;
            int64_t n = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && n < 1000000)
                n = n * 10 + (format[j++] - '0');
            if (j > i + 1 && j < format.size() && format[j] == '}' && n < argc - 1) {
                out += TextOf(&args[n + 1]);
                i = j + 1;
                continue;
            }
        }
        out += format[i++];
    }
    RValue_SetStringLength(&result, out.data(), static_cast<uint32_t>(out.size()));
}

std::string String_FormatPlaceholders(const char* format, const std::vector<std::string>& args, bool braces) {
    if (!format) return std::string();
    if (args.empty()) return format;
    std::vector<std::string> placeholders(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        placeholders[i] = '{';
        placeholders[i] += std::to_string(i);
        placeholders[i] += '}';
    }
    std::string out;
    out.reserve(128);
    const char* run = format; // the pending literal run
    const char* p = format;
    while (*p) {
        // At the start and at each brace: a placeholder, in index order; else a doubled brace.
        bool matched = false;
        for (size_t i = 0; i < placeholders.size(); ++i) {
            const std::string& placeholder = placeholders[i];
            if (strncmp(p, placeholder.c_str(), placeholder.size()) == 0) {
                out.append(run, static_cast<size_t>(p - run));
                out += args[i];
                p += placeholder.size();
                run = p;
                matched = true;
                break;
            }
        }
        if (!matched) {
            if (braces && (p[0] == '{' || p[0] == '}') && p[1] == p[0]) {
                out.append(run, static_cast<size_t>(p - run));
                out += p[0];
                p += 2;
                run = p;
            } else {
                ++p;
            }
        }
        while (*p && *p != '{' && *p != '}') ++p;
    }
    out.append(run, static_cast<size_t>(p - run));
    return out;
}
