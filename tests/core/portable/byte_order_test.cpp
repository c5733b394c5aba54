// Loads and stores of 16- and 32-bit values in both byte orders.
#include <gtest/gtest.h>

#include <cstring>

#include "core/portable/byte_order.h"

namespace {

using namespace quarls;

TEST(ByteOrder, LoadsAndStoresBothOrders) {
    // Loaded from the front, the four bytes give 0x1234 in big-endian order, and 0x3412 in
    // little-endian order because the first byte becomes the low byte.
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(LoadBE16(bytes), 0x1234);
    EXPECT_EQ(LoadLE16(bytes), 0x3412);
    EXPECT_EQ(LoadBE32(bytes), 0x12345678u);
    EXPECT_EQ(LoadLE32(bytes), 0x78563412u);

    uint8_t out[4];
    // Storing each loaded value back in its own order gives the same four bytes again, so each
    // store is the inverse of its load.
    StoreLE32(out, 0x78563412u);
    EXPECT_EQ(0, memcmp(out, bytes, 4));
    StoreBE32(out, 0x12345678u);
    EXPECT_EQ(0, memcmp(out, bytes, 4));
    // Only the first two bytes are checked; the 16-bit stores are not expected to touch the rest.
    StoreLE16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xEF);
    EXPECT_EQ(out[1], 0xBE);
    StoreBE16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xBE);
    EXPECT_EQ(out[1], 0xEF);
}

}  // namespace
