#include "filters/selector_filter_text.h"

namespace {

// The filter's patterns "*.ext" joined with `separator`.
std::wstring JoinPatterns(const ListedFilter& filter, const wchar_t* separator) {
    std::wstring out;
    for (const std::wstring& extension : filter.extensions) {
        if (!out.empty()) out += separator;
        out += L"*.";
        out += extension;
    }
    return out;
}

// A string of the table with its "|" separators as zero characters.
std::wstring BarsToZeros(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'|') c = 0;
    return text;
}

void AppendString(std::wstring& list, const std::wstring& text) {
    list += text;
    list += L'\0';
}

}  // namespace

std::wstring FormatTwoStrings(const std::wstring& format, const std::wstring& first,
                              const std::wstring& second) {
    std::wstring out;
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (used < 2 && format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's') {
            out += used++ == 0 ? first : second;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::wstring BuildFilterText(const std::vector<ListedFilter>& filters, const FilterTextParts& parts,
                             bool openDialog) {
    // Separators are written as zero characters directly, so that a filter
    // name holding a "|" stays whole.
    std::wstring entries;
    std::wstring combined;
    for (const ListedFilter& filter : filters) {
        AppendString(entries,
                     FormatTwoStrings(parts.entryFormat, filter.name, JoinPatterns(filter, L", ")));
        const std::wstring patterns = JoinPatterns(filter, L";");
        AppendString(entries, patterns);
        if (!combined.empty()) combined += L';';
        combined += patterns;
    }
    if (!openDialog) return entries + L'\0';
    std::wstring text;
    // Without a listed format the combined choice would have no pattern and
    // end the list early.
    if (!combined.empty()) {
        AppendString(text, parts.heading);
        AppendString(text, combined);
    }
    text += entries;
    // The all-files text ends its list itself ("...|*.*||").
    text += BarsToZeros(parts.allFiles);
    return text;
}

std::wstring BuildDefaultExtensions(const std::vector<ListedFilter>& filters) {
    std::wstring list;
    for (const ListedFilter& filter : filters) AppendString(list, filter.extensions.front());
    return list + L'\0';
}
