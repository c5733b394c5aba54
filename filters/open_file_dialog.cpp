#include "filters/open_file_dialog.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/text_settings.h"

namespace {

static_assert(sizeof(OPENFILENAMEA) == sizeof(OPENFILENAMEW), "the two records share a layout");

// The largest buffer capacity taken from a record (units).
constexpr DWORD kMaxCapacity = 0x100000;

// Converts `length` units (terminators included) into at most `capacity`
// units of the other form; the units written, 0 when they do not fit. With
// a null `out`, the units needed.
int Convert(UINT page, const wchar_t* text, int length, char* out, int capacity) {
    return WideCharToMultiByte(page, 0, text, length, out, capacity, nullptr, nullptr);
}
int Convert(UINT page, const char* text, int length, wchar_t* out, int capacity) {
    return MultiByteToWideChar(page, 0, text, length, out, capacity);
}

// Units of up to `strings` zero-terminated strings (fewer when an empty one
// ends the list first), terminators included, within `capacity` units.
template <class Char>
int ListLength(const Char* text, DWORD capacity, int strings) {
    DWORD at = 0;
    for (int i = 0; i < strings && at < capacity; ++i) {
        const DWORD start = at;
        while (at < capacity && text[at]) ++at;
        if (at < capacity) ++at;     // the terminator
        if (at - start <= 1) break;  // the empty string that ends a list
    }
    return int(at);
}

template <class Char>
int TextLength(const Char* text) {
    return ListLength(text, kMaxCapacity, 1);
}

// A string list without a count: up to its empty string.
template <class Char>
int FullListLength(const Char* text) {
    return ListLength(text, kMaxCapacity, INT32_MAX);
}

// A converted copy of `length` units, always ended by a zero; null when
// memory is short or the text does not convert.
template <class Out, class In>
Out* ConvertedCopy(UINT page, const In* text, int length) {
    const int units = length > 0 ? Convert(page, text, length, static_cast<Out*>(nullptr), 0) : 0;
    if (units <= 0) return nullptr;
    Out* out = new (std::nothrow) Out[size_t(units) + 1]();
    if (out && Convert(page, text, length, out, units) != units) {
        delete[] out;
        out = nullptr;
    }
    return out;
}

template <class Record>
using CharOf = std::remove_const_t<std::remove_pointer_t<decltype(Record::lpstrFile)>>;

// A copy of a caller's file dialog record in the other text form.
template <class From, class To>
class RecordCopy {
    using InChar = CharOf<From>;
    using OutChar = CharOf<To>;

public:
    explicit RecordCopy(From& caller) : caller_(caller) {}
    ~RecordCopy() {
        for (const OutChar* text : texts_) delete[] text;
        for (Buffer& buffer : buffers_) delete[] buffer.copy;
    }
    RecordCopy(const RecordCopy&) = delete;
    RecordCopy& operator=(const RecordCopy&) = delete;

    // False when memory is short.
    bool Make() {
        std::memset(&copy_, 0, sizeof copy_);
        std::memcpy(&copy_, &caller_, std::min<size_t>(caller_.lStructSize, sizeof copy_));
        copy_.lStructSize = caller_.lStructSize;
        const bool multiple = (caller_.Flags & OFN_ALLOWMULTISELECT) != 0;
        return ListText(caller_.lpstrFilter, copy_.lpstrFilter) &&
               Text(caller_.lpstrTitle, copy_.lpstrTitle) &&
               Text(caller_.lpstrInitialDir, copy_.lpstrInitialDir) &&
               Text(caller_.lpstrDefExt, copy_.lpstrDefExt) && TemplateName() &&
               CopyBuffer(0, caller_.lpstrFile, caller_.nMaxFile, 1, multiple ? INT32_MAX : 1,
                          copy_.lpstrFile) &&
               CopyBuffer(1, caller_.lpstrFileTitle, caller_.nMaxFileTitle, 1, 1,
                          copy_.lpstrFileTitle) &&
               CopyBuffer(2, caller_.lpstrCustomFilter, caller_.nMaxCustFilter, 2, 2,
                          copy_.lpstrCustomFilter);
    }

    To& Record() { return copy_; }

    // After a confirmed dialog; false when a result does not fit the
    // caller's buffer.
    bool CopyBack() {
        caller_.nFilterIndex = copy_.nFilterIndex;
        caller_.Flags = copy_.Flags;
        caller_.nFileOffset = MapOffset(copy_.nFileOffset);
        caller_.nFileExtension = MapOffset(copy_.nFileExtension);
        bool fits = true;
        for (Buffer& buffer : buffers_) {
            if (!buffer.copy) continue;
            const int length = ListLength(buffer.copy, buffer.capacity, buffer.strings);
            if (Convert(CP_ACP, buffer.copy, length, buffer.caller, int(buffer.capacity)) == 0) {
                // The ANSI form may be longer: nothing cut is handed back.
                buffer.caller[0] = 0;
                fits = false;
            }
        }
        return fits;
    }

private:
    struct Buffer {
        InChar* caller = nullptr;
        DWORD capacity = 0;
        int strings = 0;
        OutChar* copy = nullptr;
    };

    bool Text(const InChar* text, int length, const OutChar*& out) {
        out = nullptr;
        if (!text) return true;
        OutChar* made = ConvertedCopy<OutChar>(quarls::LibraryCodePage(), text, length);
        if (!made) return false;
        texts_[textCount_++] = made;
        out = made;
        return true;
    }
    bool Text(const InChar* text, const OutChar*& out) {
        return Text(text, text ? TextLength(text) : 0, out);
    }
    bool ListText(const InChar* text, const OutChar*& out) {
        return Text(text, text ? FullListLength(text) : 0, out);
    }
    // A template named by a string needs converting; a number does not.
    bool TemplateName() {
        if (IS_INTRESOURCE(caller_.lpTemplateName)) return true;
        return Text(caller_.lpTemplateName, copy_.lpTemplateName);
    }

    // The caller's buffer (its first `initialStrings` strings) copied into
    // one of the same capacity and one unit more, so that it always ends; an
    // initial text that does not fit leaves it empty. `resultStrings` go
    // back after the dialog: a multiple selection names several files.
    bool CopyBuffer(int slot, InChar* caller, DWORD capacity, int initialStrings, int resultStrings,
                    OutChar*& out) {
        out = nullptr;
        if (!caller || capacity == 0) return true;
        if (capacity > kMaxCapacity) return false;
        OutChar* copy = new (std::nothrow) OutChar[capacity + 1]();
        if (!copy) return false;
        const int length = ListLength(caller, capacity, initialStrings);
        if (length > 0 && Convert(CP_ACP, caller, length, copy, int(capacity)) == 0)
            std::memset(copy, 0, sizeof(OutChar) * capacity);
        buffers_[slot] = {caller, capacity, resultStrings, copy};
        out = copy;
        return true;
    }

    // An offset into the copy's file buffer as an offset into the caller's.
    WORD MapOffset(WORD offset) const {
        const Buffer& file = buffers_[0];
        if (!file.copy || offset == 0 || offset > file.capacity) return offset;
        const int units = Convert(CP_ACP, file.copy, offset, static_cast<InChar*>(nullptr), 0);
        return units > 0 ? WORD(units) : offset;
    }

    From& caller_;
    To copy_{};
    const OutChar* texts_[5] = {};
    int textCount_ = 0;
    Buffer buffers_[3];
};

}  // namespace

BOOL OpenFileDialog(OPENFILENAMEW* record, int32_t open) {
    if (!record) return FALSE;
    if (quarls::UsesWideApi()) return open ? GetOpenFileNameW(record) : GetSaveFileNameW(record);
    RecordCopy<OPENFILENAMEW, OPENFILENAMEA> copy(*record);
    if (!copy.Make()) return FALSE;
    OPENFILENAMEA& ansi = copy.Record();
    const BOOL shown = open ? GetOpenFileNameA(&ansi) : GetSaveFileNameA(&ansi);
    return shown && copy.CopyBack();
}

BOOL RunOnWideRecord(OPENFILENAMEA* record, WideRecordDialog show, void* user) {
    if (!record || !show) return FALSE;
    RecordCopy<OPENFILENAMEA, OPENFILENAMEW> copy(*record);
    if (!copy.Make()) return FALSE;
    return show(&copy.Record(), user) && copy.CopyBack();
}
