// The screen queries of the library's start-up, run on the display the
// tests have (the test runs use 8-, 16- and 32-bit displays). The queries are
// compiled into this program, since they are internal to the library.
#include <gtest/gtest.h>
#include <windows.h>

#include "surface/portable/display_depth.cpp"
#include "surface/screen_info.cpp"
#include "surface/shared_palette.h"

namespace {

// The screen's depth as the device reports it, whether it runs a 256-entry palette, and the bits
// per pixel of the current settings, left 0 when they cannot be read.
struct Display {
    int bits;
    bool palette;
    int settingsBits;
};

Display ThisDisplay() {
    HDC dc = GetDC(nullptr);
    // Depth is planes times bits per plane; a palette display needs RC_PALETTE and exactly 256
    // entries.
    Display d{GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL),
              (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) && GetDeviceCaps(dc, SIZEPALETTE) == 256,
              0};
    ReleaseDC(nullptr, dc);
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) d.settingsBits = mode.dmBitsPerPel;
    return d;
}

TEST(Screen, DepthCodeOfThisDisplay) {
    const Display d = ThisDisplay();
    int expected = 0;
    switch (d.bits) {
        case 8: expected = 3; break;
        case 15: expected = 6; break;
        // A 16-bit device whose settings report 15 bits is treated as five-five-five, code 6
        // rather than 7.
        case 16: expected = d.settingsBits == 15 ? 6 : 7; break;
        case 24: expected = 4; break;
        case 32: expected = 8; break;
        default: FAIL() << "unexpected screen depth " << d.bits;
    }
    EXPECT_EQ(quarls::QueryDisplayDepthCode(), expected) << d.bits << " bits";
    EXPECT_EQ(quarls::ScreenBitsPerPixel(), d.bits);
}

TEST(Screen, StaticColoursOfAPaletteDisplay) {
    const Display d = ThisDisplay();
    PALETTEENTRY entries[256];
    // Filled with a marker so the test can tell which entries the query wrote.
    for (PALETTEENTRY& e : entries) e = PALETTEENTRY{1, 2, 3, 4};
    const bool read = quarls::ReadStaticSystemColors(entries);
    EXPECT_EQ(read, d.palette);
    SharedPalette* def = GetDefaultPalette();
    ASSERT_NE(def, nullptr);
    // Without a palette nothing is written and the default palette keeps its own colour at entry
    // 1.
    if (!d.palette) {
        EXPECT_EQ(entries[0].peRed, 1);
        EXPECT_EQ(RGB(def->entries[1].peRed, def->entries[1].peGreen, def->entries[1].peBlue),
                  RGB(0x80, 0, 0));
    } else {
        PALETTEENTRY system[256];
        HDC dc = GetDC(nullptr);
        ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
        ReleaseDC(nullptr, dc);
        // Samples from both ends of the static ranges 0 to 9 and 246 to 255.
        for (int i : {0, 1, 5, 9, 246, 250, 255}) {
            EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue),
                      RGB(system[i].peRed, system[i].peGreen, system[i].peBlue)) << i;
            EXPECT_EQ(entries[i].peFlags, 0) << i;
            // The library's default palette took them at load time.
            EXPECT_EQ(RGB(def->entries[i].peRed, def->entries[i].peGreen, def->entries[i].peBlue),
                      RGB(system[i].peRed, system[i].peGreen, system[i].peBlue)) << i;
        }
        EXPECT_EQ(entries[10].peRed, 1) << "free entries are left alone";
    }
    ReleasePalette(def);
}

TEST(Screen, ColoursAsTheDisplayStoresThem) {
    const Display d = ThisDisplay();
    uint32_t colors[3] = {RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), 0};
    // White and black must survive at every depth, since each channel is all ones or all zeros.
    ASSERT_TRUE(quarls::ReadColorsAsDisplayed(colors, 3));
    EXPECT_EQ(colors[0], RGB(255, 255, 255));
    EXPECT_EQ(colors[2], 0u);
    if (d.bits == 16) {
        // At 16 bits only the top five bits of each channel are kept, so 12, 34, 56 reads back
        // under the mask as 10, 30, 50.
        EXPECT_EQ(colors[1] & 0xF8F8F8, RGB(0x10, 0x30, 0x50));
    } else if (d.bits >= 24) {
        EXPECT_EQ(colors[1], RGB(0x12, 0x34, 0x56));
    }
    // A count of 0 and one of 101 are both refused.
    EXPECT_FALSE(quarls::ReadColorsAsDisplayed(colors, 0));
    EXPECT_FALSE(quarls::ReadColorsAsDisplayed(colors, 101));
}

}  // namespace
