// The system colour table and GetSystemColor against the platform's own
// colours, on whatever display the tests run on.
#include <gtest/gtest.h>
#include <windows.h>

#include "surface/system_colors.h"
#include "tests/support/fake_driver_fixture.h"

namespace {

int ScreenBits() {
    HDC dc = GetDC(nullptr);
    const int bits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
    return bits;
}

// Colours as a 15- or 16-bit screen keeps them: at least the top 5 bits of
// each channel (a "16-bit" bitmap compatible with the screen may well store
// 5-5-5).
uint32_t Reduced(uint32_t c, int bits) {
    return bits == 15 || bits == 16 ? c & 0xF8F8F8 : c;
}

template <class T>
T* Exported(int ordinal) {
    return reinterpret_cast<T*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("quarls.dll"), MAKEINTRESOURCEA(ordinal))));
}

TEST(SystemColors, AgreeWithThePlatform) {
    const uint32_t* table = Exported<uint32_t>(629);
    const int32_t* captured = Exported<int32_t>(622);
    ASSERT_TRUE(table && captured);
    GetSystemColor(0);
    EXPECT_EQ(*captured, 1);
    const int bits = ScreenBits();
    for (int i = 0; i < 29; ++i) {
        EXPECT_EQ(GetSystemColor(i), table[i]) << i;
        if (i == 25) {
            EXPECT_EQ(table[i], 0u) << "never read from the system";
            continue;
        }
        EXPECT_EQ(Reduced(table[i], bits), Reduced(GetSysColor(i), bits)) << i;
    }
    for (int index : {29, 40, -1, 1000}) EXPECT_EQ(GetSystemColor(index), GetSysColor(index)) << index;
    RefreshSystemColors();
    EXPECT_EQ(table[25], 0u);
    EXPECT_EQ(Reduced(table[5], bits), Reduced(GetSysColor(5), bits));
}

using FreshSystemColors = FakeDriverTest;

TEST_F(FreshSystemColors, RefreshOnlyAfterACapture) {
    Load();
    const uint32_t* table = lib.Data<uint32_t>(629);
    const int32_t* captured = lib.Data<int32_t>(622);
    ASSERT_TRUE(table && captured);
    EXPECT_EQ(*captured, 0);
    lib.Proc<void (*)()>(644)();  // nothing captured yet: nothing happens
    EXPECT_EQ(*captured, 0);
    EXPECT_EQ(table[5], 0u);
    lib.Proc<void (*)()>(345)();
    EXPECT_EQ(*captured, 1);
    EXPECT_EQ(Reduced(table[5], ScreenBits()), Reduced(GetSysColor(5), ScreenBits()));
}

}  // namespace
