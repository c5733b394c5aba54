// What the font tests share: an application of the test's thread, logical
// fonts to add, and the face name GDI reports for a font.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "frame/application.h"

namespace font_test {

inline LOGFONTW WideFont(const wchar_t* face, LONG height = -12, LONG weight = FW_NORMAL) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    std::wmemcpy(font.lfFaceName, face, wcsnlen(face, LF_FACESIZE - 1));
    return font;
}

inline LOGFONTA AnsiFont(const char* face, LONG height = -12, LONG weight = FW_NORMAL) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    std::memcpy(font.lfFaceName, face, strnlen(face, LF_FACESIZE - 1));
    return font;
}

// The logical font a GDI font was made from, as GDI reports it; the font is
// deleted. Empty face when there is no font.
inline LOGFONTW TakeFontObject(HFONT font) {
    LOGFONTW described{};
    if (font) {
        EXPECT_EQ(GetObjectW(font, sizeof described, &described), int(sizeof described));
        DeleteObject(font);
    }
    return described;
}

// ANSI text of the system ANSI code page as UTF-16, as the library reads it.
inline std::wstring WideOfAnsi(const char* text) {
    wchar_t wide[256] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256);
    return wide;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = CreateApplication(GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override {
        if (app) DestroyApplication(app);
    }

    AppRecord* app = nullptr;
};

}  // namespace font_test
