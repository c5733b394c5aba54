// Caller data prepared for a bank image: the planned sizes and choices, and
// the source each data form turns into, with every read and write bounded
// by what the data and the blocks made for it hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bank/portable/image_source.h"
#include "io/portable/lz4_blocks.h"
#include "tests/support/counting_heap.h"

namespace {

using namespace quarls;
using Bytes = std::vector<uint8_t>;

using test_support::CountingHeap;
// Every prepared source in these tests allocates through CountingHeap, so TearDown can check that
// the live count returns to zero, and a test can set limit to make allocation fail.
const BankAllocator kHeap{CountingHeap::Allocate, CountingHeap::Release};

// These codes go either in the display argument or in the low bits of the flags; the plan tests
// show k32 in the flags giving 4 bytes a pixel (3 x 2 gives P = 24) and k16 giving 2 (5 x 1 gives
// P = 10).
constexpr int32_t k8 = 3, k24 = 4, k15 = 6, k16 = 7, k32 = 8;

// Appends the word in the host's byte order, so later edits that change only b[0] of a size word,
// such as b[0] = 40, touch its low byte on a little-endian host.
void AppendWord(Bytes& out, uint32_t v) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + 4);
}

// A length word, the unpacked size and one LZ4 block of `plain`.
Bytes CompressedBody(const Bytes& plain, uint32_t claimedSize) {
    // Sized to the compressor's worst case plus 16 bytes, so the call has room whatever the input.
    Bytes block(Lz4WorstCaseSize(uint32_t(plain.size())) + 16);
    // Returns the compressed length, checked positive below; the 1 and the null last argument are
    // passed as they stand.
    const int n = Lz4CompressBlock(plain.data(), uint32_t(plain.size()), 1, block.data(),
                                   uint32_t(block.size()), nullptr);
    EXPECT_GT(n, 0);
    Bytes data;
    // The length word counts the size word and the block but not itself: a 10-byte block gives 14.
    AppendWord(data, uint32_t(n) + 4);
    // Tests pass a claimedSize that differs from plain.size() to make the size word disagree with
    // what the block unpacks to.
    AppendWord(data, claimedSize);
    data.insert(data.end(), block.begin(), block.begin() + n);
    return data;
}
// The usual case, where the size word claims exactly what the block unpacks to.
Bytes CompressedBody(const Bytes& plain) { return CompressedBody(plain, uint32_t(plain.size())); }

// An 8-bit run-length block of one row: `skip` key pixels, then `run`
// stored ones.
Bytes RunLengthRow(uint8_t skip, const Bytes& run) {
    Bytes data;
    // The size word counts the whole block including itself: a run of 3 gives 4 + 8 + 2 + 3 = 17.
    AppendWord(data, uint32_t(4 + 8 + 2 + run.size()));
    // Two row-table words, 8 and 10, taken as they stand; the row's control bytes begin at offset
    // 12.
    AppendWord(data, 8);
    AppendWord(data, 10);
    // The control is a skip count, then a stored count, then the stored pixels; the validation
    // tests expect skip plus stored to equal the width exactly.
    data.push_back(skip);
    data.push_back(uint8_t(run.size()));
    data.insert(data.end(), run.begin(), run.end());
    return data;
}

class ImageSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The limit is reset first so that a test forcing allocation failure cannot affect the
        // next one. The test body's locals are already destroyed here, so any block still counted
        // was never released.
        CountingHeap::limit = SIZE_MAX;
        EXPECT_EQ(CountingHeap::live, 0) << "blocks left behind";
    }

    // Plans and prepares; false when either refuses.
    bool Prepare(int32_t w, int32_t h, uint32_t flags, int32_t display, const Bytes& data,
                 PreparedImageSource* out, bool palette = false, uint32_t key = 0) {
        // A refused plan returns false before PrepareImageSource is called, so no preparation
        // happens for it.
        const auto plan = PlanImageSource(w, h, flags, display, true, palette);
        if (!plan) return false;
        // The data's own size bounds every read. key replaces pixels whose fourth byte is 0 when
        // no plane is kept, and 20 is passed through as it stands.
        return PrepareImageSource(*plan, flags, data.data(), data.size(), key, 20, out);
    }
    // Copies exactly pixelBytes, so a run-length source compares as its whole block and a decoded
    // one as its P bytes.
    static Bytes Pixels(const PreparedImageSource& s) {
        return Bytes(s.pixels, s.pixels + s.pixelBytes);
    }
};

// ---- plans ----

TEST_F(ImageSourceTest, PlansSizesAtEveryDepth) {
    // z, a and p are the expected entry pixel bytes, alpha bytes and source pixel bytes for each
    // case.
    struct Case {
        int32_t w, h;
        uint32_t flags;
        int32_t display;
        uint32_t z, a, p;
    } cases[] = {
        {3, 2, 0, k8, 8, 0, 8},                // rows of 4 bytes
        {3, 2, 0, k24, 24, 0, 24},             // rows of 12 bytes
        {3, 2, ADD_IMAGE_ALPHA, k8, 8, 8, 8},  // alpha rows of 4
        {3, 2, k32, k15, 12, 0, 24},           // source at 32 bits, display at 15
        {5, 1, k16, k24, 18, 0, 10},
        {5, 3, 2, k8, 18, 0, 12},  // packed 4 bits: 4 bytes a row
        {5, 3, 2 | ADD_IMAGE_MARKS, k8, 18, 0, 24},
        {17, 2, 5, k32, 136, 0, 32},  // planar: 4 planes of 4 bytes a row
        {17, 2, 5 | ADD_IMAGE_MARKS, k32, 136, 0, 40},
    };
    // Each case is planned with data present and no palette argument; SCOPED_TRACE names the size
    // and flags of any failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " flags " << c.flags);
        const auto plan = PlanImageSource(c.w, c.h, c.flags, c.display, true, false);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->entryPixelBytes, c.z);
        EXPECT_EQ(plan->alphaBytes, c.a);
        EXPECT_EQ(plan->sourcePixelBytes, c.p);
    }
}

TEST_F(ImageSourceTest, ChoosesDirectStoreRunLengthAndCompressionAsTheFlagsSay) {
    // keep, runLength and direct are the choices the plan must make for the given flags, display
    // code, and hasData and palette arguments.
    struct Case {
        uint32_t flags;
        int32_t display;
        bool hasData, palette;
        bool keep, runLength, direct;
    } cases[] = {
        {0, k8, true, false, false, false, true},
        {0, k8, false, false, false, false, true},
        {k24, k8, true, false, false, false, false},  // another source depth converts
        {2, k8, true, false, false, false, true},     // 4-bit becomes 8-bit indices
        {2 | ADD_IMAGE_COMPRESSED, k8, true, false, false, false, false},
        {0, k8, true, true, false, false, false},  // a palette argument converts
        {ADD_IMAGE_STORE_RUNLENGTH, k16, true, false, false, true, false},
        {ADD_IMAGE_STORE_RUNLENGTH | ADD_IMAGE_RUNLENGTH_SOURCE, k16, true, false, false, true,
         true},
        {ADD_IMAGE_RUNLENGTH_SOURCE, k16, true, false, false, false, false},
        {ADD_IMAGE_STORE_RUNLENGTH | ADD_IMAGE_ALPHA, k16, true, false, false, false, true},
        {ADD_IMAGE_STORE_RUNLENGTH | ADD_IMAGE_KEEP_COMPRESSED, k16, true, false, true, false,
         false},
        {ADD_IMAGE_STORE_RUNLENGTH, k16, false, false, false, false, true},
        {ADD_IMAGE_KEEP_COMPRESSED | ADD_IMAGE_COMPRESSED, k32, true, false, true, false, true},
        {ADD_IMAGE_COMPRESSED, k32, true, false, false, false, false},
        {ADD_IMAGE_KEEP_COMPRESSED, k32, true, false, true, false, false},
        {ADD_IMAGE_KEEP_COMPRESSED, k32, false, false, false, false, true},
    };
    // Read across, the table shows that every plan without data stores directly, that
    // STORE_RUNLENGTH alone re-encodes (runLength true, direct false), and that adding
    // ADD_IMAGE_ALPHA drops the run-length choice.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        const auto plan = PlanImageSource(4, 4, c.flags, c.display, c.hasData, c.palette);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->keepCompressed, c.keep);
        EXPECT_EQ(plan->storeRunLength, c.runLength);
        EXPECT_EQ(plan->directStore, c.direct);
    }
}

TEST_F(ImageSourceTest, RefusesSizesPast31BitsAndMeaninglessCalls) {
    struct Case {
        int32_t w, h;
        uint32_t flags;
        int32_t display;
    } cases[] = {
        {0, 5, 0, k8},
        {5, 0, 0, k8},
        {-1, 5, 0, k8},
        {4, 4, 0, 2},  // no surface depth for the display
        {4, 4, 0, 0x13},
        {4, 4, 1, k8},  // source codes without a surface depth
        {4, 4, 9, k8},
        {4, 4, 0x200 | ADD_IMAGE_COMPRESSED, k8},  // byte runs with a body
        {4, 4, 2 | ADD_IMAGE_RUNLENGTH_SOURCE, k8},
        {65535, 65535, 0, k32},                // Z past 31 bits
        {65535, 32768, 0, k32},                // exactly 2^31
        {65535, 65535, k32, k8},               // P past 31 bits
        {65535, 16384, ADD_IMAGE_ALPHA, k32},  // Z alone fits, Z + A does not
        {65535, 65535, 5 | ADD_IMAGE_MARKS, k8},
    };
    // Each case must be refused outright: the returned plan tests false rather than carrying zero
    // sizes.
    for (const Case& c : cases)
        EXPECT_FALSE(PlanImageSource(c.w, c.h, c.flags, c.display, true, false))
            << c.w << "x" << c.h << " flags " << std::hex << c.flags << " display " << c.display;
    // The largest 32-bit image that fits: (2^31 - 4) bytes.
    const auto largest = PlanImageSource(65535, 8192, 0, k32, true, false);
    ASSERT_TRUE(largest);
    // 65535 x 8192 x 4 = 2,147,450,880 bytes, which is below 2^31 = 2,147,483,648, so the plan
    // accepts it.
    EXPECT_EQ(largest->entryPixelBytes, 65535u * 8192u * 4u);
}

// ---- byte runs ----

TEST_F(ImageSourceTest, ByteRunsDecodeIntoAZeroedBlock) {
    PreparedImageSource s(kHeap);
    // The stream 3, 5 gives three 5s, 130 gives the two literal bytes 1 and 2, and 0 ends the
    // stream. P is 6 for 5 x 1 here, and the sixth byte stays 0 from the zeroed block.
    ASSERT_TRUE(Prepare(5, 1, 0x100, k8, {3, 5, 130, 1, 2, 0}, &s));
    EXPECT_EQ(Pixels(s), (Bytes{5, 5, 5, 1, 2, 0}));
    EXPECT_EQ(s.alpha, nullptr);
}

TEST_F(ImageSourceTest, ByteRunsThatOverrunTheirBlockAreRefused) {
    // 5 x 1 at 8 bits: P = 6, the block P + 32 = 38 bytes.
    struct Case {
        // Each stream is decoded into a 5 x 1 8-bit source; accepted says whether its runs stay
        // inside the P + 32 block and end properly.
        Bytes stream;
        bool accepted;
    } cases[] = {
        {{64, 7, 0}, false},  // 64 bytes
        {{38, 7, 0}, true},   // exactly the block
        {{39, 7, 0}, false},     {{127, 7, 127, 7, 0}, false},
        {{131, 1, 2, 3}, false},  // ends before its end byte
        {{3, 5}, false},
    };
    // A count of 38 fills the block exactly, while 39 or two runs of 127 (254 bytes) pass it. A
    // stream with no terminating 0 is refused even though it stays inside the block.
    for (const Case& c : cases) {
        PreparedImageSource s(kHeap);
        EXPECT_EQ(Prepare(5, 1, 0x100, k8, c.stream, &s), c.accepted) << int(c.stream[0]);
    }
    // With an alpha plane the block holds it too: P + A + 32 = 6 + 8 + 32.
    PreparedImageSource s(kHeap);
    // Six 9s fill P, eight 0xAB fill A and 32 zeros fill the slack: 6 + 8 + 32 = 46, exactly the
    // block, with the plane after the pixels.
    ASSERT_TRUE(Prepare(5, 1, 0x100 | ADD_IMAGE_ALPHA, k8, {6, 9, 8, 0xAB, 32, 0, 0}, &s));
    EXPECT_EQ(Pixels(s), Bytes(6, 9));
    ASSERT_NE(s.alpha, nullptr);
    EXPECT_EQ(Bytes(s.alpha, s.alpha + 8), (Bytes{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB}));
    PreparedImageSource t(kHeap);
    // 33 zeros make 47 bytes, one past the block.
    EXPECT_FALSE(Prepare(5, 1, 0x100 | ADD_IMAGE_ALPHA, k8, {6, 9, 8, 0xAB, 33, 0, 0}, &t));
}

TEST_F(ImageSourceTest, ByteRunsOfTwoAndThreeBytePixels) {
    PreparedImageSource two(kHeap);
    // 0x200 counts whole 2-byte pixels: 2 copies of 0x34, 0x12, then 129 gives one literal pixel,
    // 0x78, 0x56.
    ASSERT_TRUE(Prepare(3, 1, 0x200, k16, {2, 0x34, 0x12, 129, 0x78, 0x56, 0}, &two));
    EXPECT_EQ(Pixels(two), (Bytes{0x34, 0x12, 0x34, 0x12, 0x78, 0x56}));
    PreparedImageSource three(kHeap);
    // 0x400 counts 3-byte pixels: 2 copies of 1, 2, 3 fill the 2 x 1 row.
    ASSERT_TRUE(Prepare(2, 1, 0x400, k24, {2, 1, 2, 3, 0}, &three));
    EXPECT_EQ(Pixels(three), (Bytes{1, 2, 3, 1, 2, 3}));
}

TEST_F(ImageSourceTest, ByteRunsOfRunLengthDataKeepTheirPrefix) {
    // The block is 17 bytes: the 14-byte prefix followed by three stored 7s.
    const Bytes block = RunLengthRow(2, {7, 7, 7});  // a row of 5 pixels
    // The prefix (size word, row table, control bytes) is 14 bytes; the
    // runs give the three stored pixels.
    Bytes data(block.begin(), block.begin() + 14);
    // The runs 3, 7, 0 regenerate the three 7s, so the decoded block must match the original byte
    // for byte.
    data.insert(data.end(), {3, 7, 0});
    PreparedImageSource s(kHeap);
    ASSERT_TRUE(Prepare(5, 1, 0x100 | ADD_IMAGE_RUNLENGTH_SOURCE, k8, data, &s));
    EXPECT_TRUE(s.runLength);
    EXPECT_EQ(Pixels(s), block);

    // A prefix longer than the block it prefixes.
    Bytes bad = data;
    // Byte 8 is the low byte of the second row-table word, which is 10 before this edit.
    bad[8] = 200;
    PreparedImageSource t(kHeap);
    EXPECT_FALSE(Prepare(5, 1, 0x100 | ADD_IMAGE_RUNLENGTH_SOURCE, k8, bad, &t));
    // Runs past the block (its size + 32 bytes).
    Bytes over(block.begin(), block.begin() + 14);
    // 127 sevens after the 14-byte prefix go past 17 + 32 = 49 bytes.
    over.insert(over.end(), {127, 7, 0});
    PreparedImageSource u(kHeap);
    EXPECT_FALSE(Prepare(5, 1, 0x100 | ADD_IMAGE_RUNLENGTH_SOURCE, k8, over, &u));
}

// ---- run-length data ----

TEST_F(ImageSourceTest, RunLengthDataMustPassValidation) {
    PreparedImageSource good(kHeap);
    const Bytes block = RunLengthRow(2, {1, 2, 3});
    ASSERT_TRUE(
        Prepare(5, 1, ADD_IMAGE_RUNLENGTH_SOURCE | ADD_IMAGE_STORE_RUNLENGTH, k8, block, &good));
    EXPECT_TRUE(good.runLength);
    // Valid run-length data that needs no conversion is pointed to rather than copied, so the
    // caller's buffer must outlive the source.
    EXPECT_EQ(good.pixels, block.data()) << "used in place";
    EXPECT_EQ(good.pixelBytes, block.size());

    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"pairs cover 6 of 5 pixels", RunLengthRow(3, {1, 2, 3})},
        {"pairs cover 4 of 5 pixels", RunLengthRow(1, {1, 2, 3})},
        {"size past the data",
         [&] {
             Bytes b = block;
             // The size word becomes 40 while only 17 bytes are given.
             b[0] = 40;
             return b;
         }()},
        {"row table past the size",
         [&] {
             Bytes b = block;
             // The first row-table word becomes 30, past the 17-byte size.
             b[4] = 30;
             return b;
         }()},
        {"no size word", Bytes{1, 0}},
    };
    // Every malformed block must be refused even when the flags ask for run-length data to be
    // stored as given.
    for (const Case& c : cases) {
        PreparedImageSource s(kHeap);
        EXPECT_FALSE(
            Prepare(5, 1, ADD_IMAGE_RUNLENGTH_SOURCE | ADD_IMAGE_STORE_RUNLENGTH, k8, c.data, &s))
            << c.what;
    }
}

// ---- compressed bodies ----

TEST_F(ImageSourceTest, KeptBodiesAreStoredAsGivenWhenTheyCoverTheImage) {
    const Bytes plain(4 * 3 * 2, 0x5A);  // 3 x 2 at 32 bits
    const Bytes data = CompressedBody(plain);
    const uint32_t keep = ADD_IMAGE_COMPRESSED | ADD_IMAGE_KEEP_COMPRESSED;
    PreparedImageSource s(kHeap);
    ASSERT_TRUE(Prepare(3, 2, keep, k32, data, &s));
    // A kept body starts after the length word, so it holds the size word and the compressed block
    // exactly as the caller gave them.
    EXPECT_EQ(s.keptBody, data.data() + 4);
    EXPECT_EQ(s.keptBodyBytes, data.size() - 4);
    // Keeping the body allocates nothing: CountingHeap::live is still 0 while the source is alive.
    EXPECT_EQ(CountingHeap::live, 0) << "nothing unpacked";

    struct Case {
        uint32_t flags;
        uint32_t claimed;
        bool accepted;
    } cases[] = {
        {keep, 24, true},
        {keep, 23, false},                       // short of the rows
        {keep | ADD_IMAGE_ALPHA, 24 + 8, true},  // rows and plane
        {keep | ADD_IMAGE_ALPHA, 24 + 7, false},
        {keep | ADD_IMAGE_ALPHA | ADD_IMAGE_RGBA, 24, true},  // the plane comes from the pixels
        {keep | ADD_IMAGE_BGRA, 24, true},
        {keep, 0x80000000u, false},
    };
    // The size word is checked against what the plan needs: 24 bytes of rows for 3 x 2 at 32 bits,
    // plus 8 for a separate alpha plane. With RGBA or BGRA the plane comes from the fourth bytes,
    // so 24 is enough.
    for (const Case& c : cases) {
        PreparedImageSource t(kHeap);
        EXPECT_EQ(Prepare(3, 2, c.flags, k32, CompressedBody(plain, c.claimed), &t), c.accepted)
            << std::hex << c.flags << " claims " << std::dec << c.claimed;
    }
}

TEST_F(ImageSourceTest, UnpackedBodiesMustCoverTheSourceAndDecodeExactly) {
    Bytes plain(12 * 2);  // 3 x 2 at 24 bits (rows of 12)
    // i x 7 gives the bytes varied values, so a shifted or dropped byte shows up in the
    // comparison.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
    PreparedImageSource s(kHeap);
    ASSERT_TRUE(Prepare(3, 2, k24 | ADD_IMAGE_COMPRESSED, k8, CompressedBody(plain), &s));
    EXPECT_EQ(Pixels(s), plain);

    const Bytes good = CompressedBody(plain);
    struct Case {
        const char* what;
        Bytes data;
    } cases[] = {
        {"short of P", CompressedBody(Bytes(23, 1))},
        {"claims more than it holds", CompressedBody(plain, 25)},
        {"claims less than it holds", CompressedBody(plain, 23)},
        {"block cut short",
         [&] {
             Bytes b = good;
             b.pop_back();
             // Dropping the last byte and rewriting the length word keeps the header consistent,
             // so only decompression can find the cut.
             const uint32_t n = uint32_t(b.size()) - 4;
             std::memcpy(b.data(), &n, 4);
             return b;
         }()},
        {"length past the data",
         [&] {
             Bytes b = good;
             // Raises the length by one, so it claims one byte more than the data holds.
             b[0] += 1;
             return b;
         }()},
        {"length below the size word",
         [&] {
             Bytes b = good;
             std::memset(b.data(), 0, 4);
             // A length of 3 cannot even cover the 4-byte size word.
             b[0] = 3;
             return b;
         }()},
        {"length past 31 bits",
         [&] {
             Bytes b = good;
             // Sets the top bit of the length word.
             b[3] = 0x80;
             return b;
         }()},
        {"no body", Bytes{0, 0, 0}},
    };
    // The claims of 25 and 23 fail against the 24 bytes the block really holds, so the unpacked
    // size must match the size word exactly, not just cover P.
    for (const Case& c : cases) {
        PreparedImageSource t(kHeap);
        EXPECT_FALSE(Prepare(3, 2, k24 | ADD_IMAGE_COMPRESSED, k8, c.data, &t)) << c.what;
    }
    // The alpha plane behind the pixels is part of what the body covers.
    Bytes withAlpha = plain;
    // P = 24 plus an 8-byte plane (rows of 4 for width 3) makes a 32-byte body; the plane is taken
    // from the bytes after the pixels.
    withAlpha.insert(withAlpha.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    PreparedImageSource a(kHeap);
    ASSERT_TRUE(Prepare(3, 2, k24 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_ALPHA, k8,
                        CompressedBody(withAlpha), &a));
    ASSERT_NE(a.alpha, nullptr);
    EXPECT_EQ(Bytes(a.alpha, a.alpha + 8), (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
    PreparedImageSource b(kHeap);
    // A body one byte short of P + A is refused.
    EXPECT_FALSE(Prepare(3, 2, k24 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_ALPHA, k8,
                         CompressedBody(Bytes(withAlpha.begin(), withAlpha.end() - 1)), &b));
}

TEST_F(ImageSourceTest, FourthByteAlphaIsSplitIntoAPlane) {
    // 2 x 1, red first: (10, 20, 30, 200), (40, 50, 60, 0).
    const Bytes rgba{10, 20, 30, 200, 40, 50, 60, 0};
    PreparedImageSource s(kHeap);
    ASSERT_TRUE(Prepare(2, 1, k32 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_RGBA | ADD_IMAGE_ALPHA, k16,
                        CompressedBody(rgba), &s));
    // With RGBA each word is read as red, green, blue, alpha, then stored blue first with the
    // fourth byte cleared: 10, 20, 30 becomes 30, 20, 10, 0.
    EXPECT_EQ(Pixels(s), (Bytes{30, 20, 10, 0, 60, 50, 40, 0}));
    ASSERT_NE(s.alpha, nullptr);
    // The fourth bytes, 200 and 0, become the plane.
    EXPECT_EQ(s.alpha[0], 200);
    EXPECT_EQ(s.alpha[1], 0);

    // Without a plane, blue first: a pixel whose alpha byte is 0 becomes the key.
    PreparedImageSource k(kHeap);
    ASSERT_TRUE(Prepare(2, 1, k32 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_BGRA, k16,
                        CompressedBody(rgba), &k, false, 0x0000FF));
    // BGRA keeps the byte order. The second pixel's fourth byte is 0, so that pixel is replaced by
    // the key 0x0000FF, stored as 0, 0, 0xFF, 0.
    EXPECT_EQ(Pixels(k), (Bytes{10, 20, 30, 0, 0, 0, 0xFF, 0}));
    EXPECT_EQ(k.alpha, nullptr);

    // The body must hold w x h words.
    PreparedImageSource t(kHeap);
    // 7 bytes are short of the 8 that a 2 x 1 image of words needs.
    EXPECT_FALSE(Prepare(2, 1, k32 | ADD_IMAGE_COMPRESSED | ADD_IMAGE_RGBA, k16,
                         CompressedBody(Bytes(rgba.begin(), rgba.end() - 1)), &t));
}

// ---- 4-bit sources and the alpha plane ----

TEST_F(ImageSourceTest, FourBitSourcesBecomeIndicesWithTheirAlphaPlaneBehindThem) {
    // Packed, 3 x 1: values 9, 7, 0 in rows of 2 bytes, marks on the second pixel.
    const Bytes packed{0x97, 0x00, 0x08, 0x00};
    PreparedImageSource s(kHeap);
    // The packed row is 2 bytes (0x97, 0x00 hold 9, 7, 0) and the marks row follows it. Compared
    // with the case without marks below, the marks change the second and third output values.
    ASSERT_TRUE(Prepare(3, 1, 2 | ADD_IMAGE_MARKS, k8, packed, &s));
    EXPECT_EQ(Pixels(s), (Bytes{249, 0, 20, 0}));

    PreparedImageSource a(kHeap);
    const Bytes withAlpha{0x97, 0x00, 0x11, 0x22, 0x33, 0x44};
    // With an alpha plane, the 4 bytes after the 2-byte packed row are copied into the plane
    // unchanged.
    ASSERT_TRUE(Prepare(3, 1, 2 | ADD_IMAGE_ALPHA, k8, withAlpha, &a));
    EXPECT_EQ(Pixels(a), (Bytes{249, 7, 0, 0}));
    ASSERT_NE(a.alpha, nullptr);
    EXPECT_EQ(Bytes(a.alpha, a.alpha + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));

    PreparedImageSource t(kHeap);
    // 3 bytes are short of the packed row plus its marks row.
    EXPECT_FALSE(Prepare(3, 1, 2 | ADD_IMAGE_MARKS, k8, Bytes{0x97, 0x00, 0x08}, &t));
}

TEST_F(ImageSourceTest, PlainDataShorterThanTheSourceIsRefused) {
    PreparedImageSource s(kHeap);
    // 3 x 2 at 8 bits needs P = 8 bytes, so 7 are refused.
    EXPECT_FALSE(Prepare(3, 2, 0, k8, Bytes(7), &s));
    PreparedImageSource t(kHeap);
    // With alpha the data must hold P + A = 16 bytes.
    EXPECT_FALSE(Prepare(3, 2, ADD_IMAGE_ALPHA, k8, Bytes(15), &t));
    PreparedImageSource u(kHeap);
    ASSERT_TRUE(Prepare(3, 2, ADD_IMAGE_ALPHA, k8, Bytes(16, 3), &u));
    // Plain data with alpha is laid out in one block, with the plane directly after the 8 pixel
    // bytes.
    EXPECT_EQ(u.pixels + 8, u.alpha);
}

TEST_F(ImageSourceTest, BlocksThatCannotBeAllocatedRefuseTheSource) {
    // A limit of 0 makes every CountingHeap allocation fail; TearDown restores it.
    CountingHeap::limit = 0;
    PreparedImageSource s(kHeap);
    // Byte runs, an unpacked body and a 4-bit conversion each need a block, and each refuses the
    // source when it cannot get one.
    EXPECT_FALSE(Prepare(5, 1, 0x100, k8, {3, 5, 130, 1, 2, 0}, &s));
    PreparedImageSource t(kHeap);
    EXPECT_FALSE(Prepare(3, 2, k24 | ADD_IMAGE_COMPRESSED, k8, CompressedBody(Bytes(24)), &t));
    PreparedImageSource u(kHeap);
    EXPECT_FALSE(Prepare(3, 1, 2, k8, Bytes{0x97, 0x00}, &u));
}

}  // namespace
