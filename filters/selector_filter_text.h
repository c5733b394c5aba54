// The filter text and the default-extension list of the image file
// selector, built from the filters it lists. Plain functions on strings:
// the selector decides which filters are listed, these only write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One filter the selector lists, in list order.
struct ListedFilter {
    uint32_t id;
    std::wstring name;
    std::vector<std::wstring> extensions;  // without "*.", none empty, at least one
};

// The texts the filter text is made of (from the library's string table):
// the heading of the combined choice ("Image files"), the entry format
// ("%s files (%s)": the name, then the comma-joined patterns) and the
// closing all-files choices, with "|" standing for each separator.
struct FilterTextParts {
    std::wstring heading;
    std::wstring entryFormat;
    std::wstring allFiles;
};

// The dialog's filter list: description and pattern pairs, each string
// zero-terminated, the list ended by an empty string. Open dialog: the
// combined choice of every listed format, one choice per filter, then the
// all-files choices; save dialog: the per-filter choices alone. Throws
// std::bad_alloc when memory is short.
std::wstring BuildFilterText(const std::vector<ListedFilter>& filters, const FilterTextParts& parts,
                             bool openDialog);

// Each filter's first extension, zero-terminated, the list ended by an
// empty entry. Throws std::bad_alloc when memory is short.
std::wstring BuildDefaultExtensions(const std::vector<ListedFilter>& filters);

// `format` with its first "%s" replaced by `first` and its second by
// `second`; nothing else in it is interpreted.
std::wstring FormatTwoStrings(const std::wstring& format, const std::wstring& first,
                              const std::wstring& second);
