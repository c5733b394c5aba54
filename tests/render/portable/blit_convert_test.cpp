// The conversions that blits between 32, 24 and 16 bits run most, over rows
// of every short width (vector bodies and their tails) whose last row ends
// at the end of its memory, with near-black pixels in every lane.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "tests/render/portable/blit_reference.h"

namespace quarls {
namespace test {
namespace {

TEST(BlitConvert, FastConversionsOfEveryShortWidth) {
    const int pairs[][2] = {{4, 2}, {2, 4}, {3, 4}};
    const uint32_t nearBlack[] = {0, 1, 0x070307, 0x01000000, 0xFF000000, 0x080000, 0x000400, 0x000008};
    std::mt19937 random(5);
    for (const auto& pair : pairs)
        for (int w = 1; w <= 40; ++w) {
            const int from = pair[0], to = pair[1];
            TestBlock s(from, w, 3), d(to, w, 3);
            s.FillRandom(random);
            d.FillRandom(random);
            for (int i = 0; i < w; ++i)
                if (random() % 3 == 0) s.SetRaw(random() % w, random() % 3, nearBlack[random() % 8] & RefWordMask(from));
            ASSERT_EQ(s.Routines().ConvertRows(&d.b, 0, 0, d.b.pitch, &s.b, 0, 0, w, 3), 1);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(d.Raw(x, y), RefConvert(from, to, s.Raw(x, y), nullptr, nullptr, false))
                        << from << " -> " << to << " width " << w << " at " << x << std::hex << " source "
                        << s.Raw(x, y);
        }
}

}  // namespace
}  // namespace test
}  // namespace quarls
