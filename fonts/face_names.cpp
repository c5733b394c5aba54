/*
 * Keeps per-application face-name substitutes in the FaceNameMap the AppRecord points to, and
 * copies its size into faceNameCount after each change. Setters and getters come in UTF-16 and
 * ANSI forms. ANSI names are widened before lookup, and substitutes are narrowed on the way out,
 * cut at whole characters. Allocation failures are caught inside each entry point: a setter then
 * does nothing, and a lookup behaves as if no substitute exists.
 */
#include "fonts/face_names.h"

#include <cstring>
#include <new>
#include <string>

#include "fonts/create_font.h"
#include "fonts/face_text.h"
#include "frame/face_name_map.h"

using quarls::FaceNameMap;

namespace {

// A null application gives no map, so every lookup misses and every setter does nothing.
FaceNameMap* MapOf(AppRecord* app) {
    return app ? static_cast<FaceNameMap*>(app->faceNameMap) : nullptr;
}

// The substitute of `face`, or null.
const std::wstring* Lookup(AppRecord* app, const std::wstring& face) {
    FaceNameMap* map = MapOf(app);
    if (!map) return nullptr;
    const auto found = map->find(face);
    return found == map->end() ? nullptr : &found->second;
}

void SetSubstitute(AppRecord* app, std::wstring face, std::wstring substitute) {
    FaceNameMap* map = MapOf(app);
    if (!map) return;
    if (substitute.empty())
        map->erase(face);
    else
        (*map)[std::move(face)] = std::move(substitute);
    // faceNameCount is refreshed after any insert, replace or erase, including the erase of an
    // absent face.
    app->faceNameCount = int32_t(map->size());
}

std::wstring AnsiName(const char* text) {
    return text ? quarls::WideOfAnsi(text, std::strlen(text)) : std::wstring();
}

}  // namespace

void SetFaceNameSubstitute(AppRecord* app, const wchar_t* face, const wchar_t* substitute) {
    if (!app || !face) return;
    try {
        SetSubstitute(app, face, substitute ? substitute : L"");
    } catch (const std::bad_alloc&) {
    }
}

void SetFaceNameSubstituteA(AppRecord* app, const char* face, const char* substitute) {
    if (!app || !face) return;
    try {
        SetSubstitute(app, AnsiName(face), AnsiName(substitute));
    } catch (const std::bad_alloc&) {
    }
}

int32_t GetFaceNameSubstitute(AppRecord* app, const wchar_t* face, wchar_t* buffer,
                              int32_t capacity) {
    if (!face) return 0;
    // A zero or negative capacity becomes 0, and for that the copy functions write nothing.
    const size_t room = capacity > 0 ? size_t(capacity) : 0;
    try {
        if (const std::wstring* substitute = Lookup(app, face)) {
            quarls::CopyWideCut(*substitute, buffer, room);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    // Reached on a miss or on allocation failure: the name itself is written and 0 returned, and a
    // buffer that is the name's own storage is left as it is.
    if (buffer != face) quarls::CopyWideCut(face, buffer, room);
    return 0;
}

int32_t GetFaceNameSubstituteA(AppRecord* app, const char* face, char* buffer, int32_t capacity) {
    if (!face) return 0;
    const size_t room = capacity > 0 ? size_t(capacity) : 0;
    try {
        if (const std::wstring* substitute = Lookup(app, AnsiName(face))) {
            quarls::CopyAnsiCut(std::wstring_view(*substitute), buffer, room);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    if (buffer != face) quarls::CopyAnsiCut(std::string_view(face), buffer, room);
    return 0;
}

HFONT CreateSubstitutedFont(AppRecord* app, const LOGFONTW* font) {
    if (!font) return nullptr;
    LOGFONTW copy = *font;
    quarls::SubstituteFaceName(app, copy.lfFaceName);
    return quarls::CreateFontOf(copy);
}

HFONT CreateSubstitutedFontA(AppRecord* app, const LOGFONTA* font) {
    if (!font) return nullptr;
    LOGFONTA copy = *font;
    try {
        const std::wstring face =
            quarls::WideOfAnsi(copy.lfFaceName, quarls::FieldLength(copy.lfFaceName, LF_FACESIZE));
        // The substitute is narrowed back into the 32-byte field, and the font is always made with
        // the ANSI function, whatever UsesWideApi says.
        if (const std::wstring* substitute = Lookup(app, face))
            quarls::CopyAnsiCut(std::wstring_view(*substitute), copy.lfFaceName, LF_FACESIZE);
    } catch (const std::bad_alloc&) {
    }
    return CreateFontIndirectA(&copy);
}

namespace quarls {

bool SubstituteFaceName(AppRecord* app, wchar_t (&face)[LF_FACESIZE]) {
    try {
        const std::wstring* substitute =
            Lookup(app, std::wstring(face, FieldLength(face, LF_FACESIZE)));
        if (!substitute) return false;
        CopyWideCut(*substitute, face, LF_FACESIZE);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace quarls
