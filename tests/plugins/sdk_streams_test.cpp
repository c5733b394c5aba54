// The SDK's stream declarations against the library's streams: a plug-in
// compiled with sdk/streams.h alone reaches every slot it calls, and the
// library's exported helpers by their linker names.
#include <gtest/gtest.h>

#include "sdk/streams.h"

// Library streams over memory, made in another file that sees the
// library's own declarations.
CInputFile* NewLibraryInput(const void* data, uint32_t size);
// These helpers are defined in another file that compiles against the library's declarations. This
// test sees only the SDK header, so each call crosses from one declaration to the other.
COutputFile* NewLibraryOutput();
const uint8_t* LibraryOutputBytes(COutputFile* output);
void DeleteLibraryStreams(CInputFile* input, COutputFile* output);

namespace {

TEST(SdkStreams, InputSlotsAnswerAsTheLibrarys) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                             0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    CInputFile* in = NewLibraryInput(bytes, sizeof bytes);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetLength(), 16u);
    uint16_t word = 0;
    uint32_t dword = 0;
    int32_t value = 0;
    // Reads alternate byte orders over the same bytes. 12 34 read big-endian is 0x1234, the next
    // 56 78 read little-endian is 0x7856, and so on, leaving the position at 12.
    EXPECT_EQ(in->ReadWordBE(&word), FILE_OK);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(in->ReadWord(&word), FILE_OK);
    EXPECT_EQ(word, 0x7856);
    EXPECT_EQ(in->ReadDWordBE(&dword), FILE_OK);
    EXPECT_EQ(dword, 0x9ABCDEF0u);
    EXPECT_EQ(in->ReadDWord(&dword), FILE_OK);
    EXPECT_EQ(dword, 0x04030201u);
    EXPECT_EQ(in->GetPosition(), 12u);
    EXPECT_EQ(in->Seek(-4, FILE_SEEK_FROM_END), 12u);
    EXPECT_EQ(in->ReadLongBE(&value), FILE_OK);
    EXPECT_EQ(value, 0x05060708);
    EXPECT_EQ(in->Seek(0, FILE_SEEK_FROM_START), 0u);
    uint16_t words[2];
    // After rewinding, two big-endian words read 12 34 and 56 78, so the next byte is 0x9A at
    // offset 4.
    EXPECT_EQ(in->ReadWordsBE(words, 2), FILE_OK);
    EXPECT_EQ(words[1], 0x5678);
    uint8_t byte = 0;
    EXPECT_EQ(in->ReadByte(&byte), FILE_OK);
    EXPECT_EQ(byte, 0x9A);
    uint8_t rest[16];
    uint32_t got = 0;
    // Eleven bytes remain after offset 5. A short read reports EOF yet still says how many bytes
    // it delivered.
    EXPECT_EQ(in->Read(rest, 16, &got), FILE_ERR_EOF);
    EXPECT_EQ(got, 11u);
    EXPECT_EQ(in->GetFileName(), nullptr);
    in->Seek(8, FILE_SEEK_FROM_START);
    // The block at offset 8 holds 01 02 and is handed back through FreeBlock.
    const uint8_t* block = in->ReadBlock(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[1], 0x02);
    in->FreeBlock(const_cast<uint8_t*>(block));
    DeleteLibraryStreams(in, nullptr);
}

TEST(SdkStreams, OutputSlotsAndHelpersWriteThroughTheLibrary) {
    COutputFile* out = NewLibraryOutput();
    ASSERT_NE(out, nullptr);
    // The writes give 01-04 (little-endian dword), 05 06 (big-endian word), 07 08 (little-endian
    // word), 09-0C (big-endian dword), four FF bytes for -1 and AA: 17 bytes.
    EXPECT_EQ(out->WriteDWord(0x04030201u), FILE_OK);
    EXPECT_EQ(out->WriteWordBE(0x0506), FILE_OK);
    EXPECT_EQ(out->WriteWord(0x0807), FILE_OK);
    EXPECT_EQ(out->WriteDWordBE(0x090A0B0Cu), FILE_OK);
    EXPECT_EQ(out->WriteLong(-1), FILE_OK);
    const uint8_t tail[] = {0xAA};
    EXPECT_EQ(out->Write(tail, 1), FILE_OK);
    EXPECT_EQ(out->Flush(), FILE_OK);
    EXPECT_EQ(out->GetLength(), 17u);
    EXPECT_EQ(out->GetPosition(), 17u);
    // The seek back to 2 only moves the position; the check below shows all 17 bytes still in
    // place.
    EXPECT_EQ(out->Seek(2, FILE_SEEK_FROM_START), 2u);
    EXPECT_EQ(out->GetFileNameW(), nullptr);
    const uint8_t expected[] = {1,  2,  3,  4,    5,    6,    7,    8,   9,
                                10, 11, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA};
    const uint8_t* bytes = LibraryOutputBytes(out);
    ASSERT_NE(bytes, nullptr);
    for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
    DeleteLibraryStreams(nullptr, out);
}

}  // namespace
