// The wave file chunk walk: the layouts files really have (extra chunks,
// padding, long format chunks, data before the format, a recording cut
// short) and headers that must be refused.
#include "plugins/wav/portable/wav_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of `v`, low byte first, as a wave file stores its words; higher bits are
// dropped.
void PutWord(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Writes a 32-bit value little-endian as two words, low half first.
void PutDWord(Bytes& b, uint32_t v) {
    PutWord(b, v & 0xFFFF);
    PutWord(b, v >> 16);
}

// A chunk with its identifier, a size (the body's unless given) and its
// body, padded to an even size.
Bytes Chunk(const char* id, const Bytes& body, int64_t size = -1) {
    // The identifier is always four bytes and is copied without a terminator. The size field
    // defaults to the body's length; tests pass a larger `size` to claim a body the file does not
    // hold.
    Bytes b(id, id + 4);
    PutDWord(b, size < 0 ? uint32_t(body.size()) : uint32_t(size));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte is added but not counted in the size field, so a 13-byte body takes 8 + 13 + 1
    // = 22 bytes.
    if (body.size() % 2) b.push_back(0);
    return b;
}

// Builds the 16-byte format body. With `extra` >= 0 it also writes a count word and that many 0x55
// bytes, so an extra of 6 makes a 24-byte body. `blockAlign` overrides the computed block so tests
// can make the two disagree.
Bytes Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int extra = -1,
             int blockAlign = -1) {
    Bytes b;
    const uint16_t block = blockAlign < 0 ? uint16_t(channels * bits / 8) : uint16_t(blockAlign);
    PutWord(b, tag);
    PutWord(b, channels);
    PutDWord(b, rate);
    // The byte rate is worked out in 32 bits and wraps, so a rate of 0xFFFFFFFF with a block of 4
    // stores a wrapped value.
    PutDWord(b, rate * block);
    PutWord(b, block);
    PutWord(b, bits);
    if (extra >= 0) {
        PutWord(b, uint16_t(extra));
        b.resize(b.size() + size_t(extra), 0x55);
    }
    return b;
}

// Gives each byte a distinct value (i * 7 + 3, truncated), so a shifted or misplaced data range
// shows up in the offsets.
Bytes Samples(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}

// The RIFF size covers "WAVE" and every chunk, pads included, unless `riffSize` gives another
// value.
Bytes Wave(const std::vector<Bytes>& chunks, int64_t riffSize = -1) {
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes file = {'R', 'I', 'F', 'F'};
    PutDWord(file, riffSize < 0 ? uint32_t(body.size()) : uint32_t(riffSize));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Reads from a block, counting the bytes asked for past its end.
struct Block {
    const Bytes* data;
    uint64_t askedPastEnd = 0;
    // Returns a short count at the end of the block and 0 past it. Before that it adds every byte
    // the request reaches beyond the end to `askedPastEnd`, so the tests can require that the
    // parser only asks for bytes the file has.
    static size_t Read(void* context, uint64_t offset, uint8_t* buffer, size_t count) {
        auto& b = *static_cast<Block*>(context);
        if (offset + count > b.data->size()) b.askedPastEnd += offset + count - b.data->size();
        if (offset >= b.data->size()) return 0;
        const size_t n = std::min<size_t>(count, b.data->size() - size_t(offset));
        std::memcpy(buffer, b.data->data() + offset, n);
        return n;
    }
};

// Falls back to a private Block when the caller does not need to inspect the over-read count.
wav::WaveError Parse(const Bytes& file, wav::PcmLayout* layout, Block* block = nullptr) {
    Block local{&file};
    if (!block) block = &local;
    return wav::ParseWave(Block::Read, block, file.size(), layout);
}

TEST(WavFormat, LayoutsOfReadableFiles) {
    // The LIST chunk takes 8 + 13 + 1 = 22 bytes, which puts the format chunk at an odd-free but
    // shifted offset.
    const Bytes list = Chunk("LIST", Bytes(13, 'x'));  // odd size: one pad byte follows
    const struct {
        const char* what;
        Bytes file;
        uint16_t channels, bits;
        uint32_t rate;
        uint64_t dataOffset;
        uint32_t dataBytes;
    } cases[] = {
        {"16-bit stereo",
         Wave({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("data", Samples(400))}), 2, 16, 44100,
         44, 400},
        {"8-bit mono after an odd chunk",
         Wave({list, Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", Samples(99))}), 1, 8, 8000,
         12 + 22 + 24 + 8, 99},
        {"format chunk with extra bytes",
         Wave({Chunk("fmt ", Format(1, 1, 11025, 16, 6)), Chunk("data", Samples(64))}), 1, 16,
         11025, 12 + 8 + 24 + 8, 64},
        {"data before the format",
         Wave({Chunk("data", Samples(32)), Chunk("fmt ", Format(1, 2, 22050, 8))}), 2, 8, 22050, 20,
         32},
        {"a RIFF size of 0",
         Wave({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("data", Samples(40))}, 0), 2, 16,
         44100, 44, 40},
        // A recording cut short: the data holds what the file has, in whole frames.
        {"data cut short",
         Wave({Chunk("fmt ", Format(1, 2, 44100, 16)), Chunk("data", Samples(102), 100000)}), 2, 16,
         44100, 44, 100},
        {"odd data in 16-bit frames",
         Wave({Chunk("fmt ", Format(1, 1, 44100, 16)), Chunk("data", Samples(7))}), 1, 16, 44100,
         44, 6},
    };
    // Each expected offset is the 12-byte RIFF header plus the chunks before the data and its
    // 8-byte header. In the cut-short case the data claims 100000 bytes but holds 102, which is
    // trimmed to 100, a whole number of 4-byte frames.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wav::PcmLayout layout{};
        Block block{&c.file};
        ASSERT_EQ(Parse(c.file, &layout, &block), wav::WaveError::None);
        EXPECT_EQ(layout.channels, c.channels);
        EXPECT_EQ(layout.bitsPerSample, c.bits);
        EXPECT_EQ(layout.samplesPerSec, c.rate);
        EXPECT_EQ(layout.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(layout.avgBytesPerSec, c.rate * layout.blockAlign);
        EXPECT_EQ(layout.dataOffset, c.dataOffset);
        EXPECT_EQ(layout.dataBytes, c.dataBytes);
        // Whatever the chunk claims, the reported data range must lie inside the file.
        EXPECT_LE(layout.dataOffset + layout.dataBytes, c.file.size());
        EXPECT_EQ(block.askedPastEnd, 0u);
    }
}

TEST(WavFormat, HostileAndForeignHeadersAreRefused) {
    using E = wav::WaveError;
    const Bytes fmt = Chunk("fmt ", Format(1, 2, 44100, 16));
    const Bytes data = Chunk("data", Samples(16));
    // Holds exactly kMaxChunks empty "junk" chunks of 8 bytes each, so the format and data come
    // only after the limit has been reached.
    Bytes manyChunks;
    for (int i = 0; i < wav::kMaxChunks; ++i) {
        const Bytes c = Chunk("junk", {});
        manyChunks.insert(manyChunks.end(), c.begin(), c.end());
    }
    const Bytes good = Wave({fmt, data});
    Bytes notRiff = good;
    notRiff[0] = 'X';
    Bytes notWave = good;
    // Index 8 is the first byte of "WAVE".
    notWave[8] = 'A';
    const struct {
        const char* what;
        Bytes file;
        E error;
    } cases[] = {
        {"empty", {}, E::NotWave},
        {"header cut short", Bytes(good.begin(), good.begin() + 11), E::NotWave},
        {"not RIFF", notRiff, E::NotWave},
        {"not WAVE", notWave, E::NotWave},
        {"format chunk past the file",
         Wave({Chunk("fmt ", Format(1, 2, 44100, 16), 0xFFFFFFF0), data}), E::Damaged},
        {"other chunk past the file", Wave({Chunk("LIST", Bytes(4), 0x7FFFFFFF), fmt, data}),
         E::Damaged},
        {"format chunk too small", Wave({Chunk("fmt ", Bytes(14)), data}), E::Damaged},
        {"no data", Wave({fmt}), E::Damaged},
        {"no format", Wave({data}), E::Damaged},
        {"two formats", Wave({fmt, fmt, data}), E::Damaged},
        {"two data chunks before the format", Wave({data, data, fmt}), E::Damaged},
        {"compressed", Wave({Chunk("fmt ", Format(2, 2, 44100, 4)), data}), E::Unsupported},
        {"float", Wave({Chunk("fmt ", Format(3, 2, 44100, 32)), data}), E::Unsupported},
        {"24-bit", Wave({Chunk("fmt ", Format(1, 2, 44100, 24)), data}), E::Unsupported},
        {"six channels", Wave({Chunk("fmt ", Format(1, 6, 44100, 16)), data}), E::Unsupported},
        {"no channels", Wave({Chunk("fmt ", Format(1, 0, 44100, 16)), data}), E::Unsupported},
        {"rate 0", Wave({Chunk("fmt ", Format(1, 2, 0, 16)), data}), E::Damaged},
        {"block alignment disagrees", Wave({Chunk("fmt ", Format(1, 2, 44100, 16, -1, 3)), data}),
         E::Damaged},
        {"bytes per second past 32 bits",
         Wave({Chunk("fmt ", Format(1, 2, 0xFFFFFFFFu, 16)), data}), E::Unsupported},
        {"endless small chunks", Wave({manyChunks, fmt, data}), E::Damaged},
    };
    // Every refusal must also come without reads past the end of the file, even when a chunk
    // claims a huge size.
    for (const auto& c : cases) {
        wav::PcmLayout layout{};
        Block block{&c.file};
        EXPECT_EQ(Parse(c.file, &layout, &block), c.error) << c.what;
        EXPECT_EQ(block.askedPastEnd, 0u) << c.what;
    }
}

// An 11-byte prefix is one short of the 12-byte RIFF/WAVE header, and a file with "WAVE" at byte 8
// but no "RIFF" tag in front is refused.
TEST(WavFormat, RecognisesTheRiffWaveHeader) {
    const Bytes file = Wave({Chunk("fmt ", Format(1, 1, 8000, 8)), Chunk("data", Samples(2))});
    EXPECT_TRUE(wav::LooksLikeWave(file.data(), file.size()));
    EXPECT_FALSE(wav::LooksLikeWave(file.data(), 11));
    const Bytes junk = {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(wav::LooksLikeWave(junk.data(), junk.size()));
}

}  // namespace
