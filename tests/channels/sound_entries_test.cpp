// The sound table: entry headers, sharing by checksum, names without case
// in both text forms, descriptions, and entries that describe a block of a
// file, loaded in place on first play and refused when their sizes lie.
#include <cstring>

#include "channels/portable/sound_entry_layout.h"
#include "io/compressed_stream.h"
#include "tests/channels/channel_fixture.h"

namespace channel_test {
namespace {

using quarls::kBankSounds;

class SoundEntryTest : public ChannelTest {};

// AddSound takes flags, name, data and data size. The capacity follows the layout rule (length 4
// gives 8), so the header is 28 + 2 * capacity. The full flag value (0x21) is stored, and the data
// is copied into the entry.
TEST_F(SoundEntryTest, HeadersHoldTheNameRoundedUpAboveItsLength) {
    struct Case {
        const wchar_t* name;
        int32_t capacity;
    } cases[] = {{L"", 4}, {L"abc", 4}, {L"abcd", 8}, {L"abcdefg", 8}};
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        const int32_t handle = AddSound(app, 0x21, c.name, data, 5);
        ASSERT_NE(handle, 0) << c.name;
        auto* entry = static_cast<SoundEntry*>(GetBankItem(app, kBankSounds, handle));
        EXPECT_EQ(entry->header.headerSize, 28 + 2 * c.capacity) << c.name;
        EXPECT_EQ(entry->header.dataSize, 5);
        EXPECT_EQ(entry->nameCapacity, c.capacity);
        EXPECT_EQ(entry->flags, 0x21u);
        EXPECT_STREQ(entry->name, c.name);
        EXPECT_EQ(std::memcmp(GetSoundDataPointer(app, handle), data, 5), 0);
    }
}

// ADD_SOUND_SHARE returns the existing handle only when the name, the kind and the data all match,
// and it adds an extra reference. A nonzero checksum is expected on a shared entry.
TEST_F(SoundEntryTest, IdenticalEntriesAreSharedByChecksumWhenAsked) {
    const uint8_t data[4] = {9, 8, 7, 6};
    const int32_t first = AddSound(app, 1, L"boom", data, 4);
    EXPECT_EQ(AddSound(app, 1 | ADD_SOUND_SHARE, L"boom", data, 4), first);
    SoundInfo info{};
    ASSERT_EQ(GetSoundInfoW(app, first, &info), 1);
    EXPECT_EQ(info.extraReferences, 1);
    EXPECT_NE(info.checksum, 0u);
    // Another name, another kind or no sharing asked: a new entry.
    EXPECT_NE(AddSound(app, 1 | ADD_SOUND_SHARE, L"bang", data, 4), first);
    EXPECT_NE(AddSound(app, 2 | ADD_SOUND_SHARE, L"boom", data, 4), first);
    EXPECT_NE(AddSound(app, 1, L"boom", data, 4), first);
    // Two references: the first release keeps the entry.
    EXPECT_EQ(ReleaseSoundEntry(app, first), 1);
    EXPECT_NE(GetSoundDataPointer(app, first), nullptr);
    EXPECT_EQ(ReleaseSoundEntry(app, first), 0);
    EXPECT_EQ(GetSoundDataPointer(app, first), nullptr);

    // ADD_SOUND_SKIP_CHECKSUM leaves the checksum at 0.
    const int32_t unchecked = AddSound(app, 1 | ADD_SOUND_SKIP_CHECKSUM, L"plain", data, 4);
    ASSERT_EQ(GetSoundInfoW(app, unchecked, &info), 1);
    EXPECT_EQ(info.checksum, 0u);
}

TEST_F(SoundEntryTest, NamesMatchWithoutCaseInEveryScriptAndBothForms) {
    const int32_t cyrillic = AddSound(app, 1, L"\x0417\x0432\x0443\x043A", nullptr, 0);  // Звук
    const int32_t latin = AddSound(app, 2,
                                   L"\x00C9"
                                   L"clat",
                                   nullptr, 0);                           // Éclat
    // Case folding covers Cyrillic as well as Latin. Kind 0 matches an entry of any kind, while
    // kind 1 does not find the kind-2 "Éclat".
    EXPECT_EQ(FindSound(app, 1, L"\x0437\x0412\x0423\x041A"), cyrillic);  // зВУК
    EXPECT_EQ(FindSound(app, 0,
                        L"\x00E9"
                        L"CLAT"),
              latin);
    EXPECT_EQ(FindSound(app, 1,
                        L"\x00E9"
                        L"CLAT"),
              0)
        << "the kind must match";
    // The ANSI form reads names in the system code page.
    const std::string ansi = [] {
        char text[16] = {};
        WideCharToMultiByte(CP_ACP, 0,
                            L"\x00E9"
                            L"CLAT",
                            -1, text, 16, nullptr, nullptr);
        return std::string(text);
    }();
    EXPECT_EQ(FindSoundA(app, 2, ansi.c_str()), latin);
    char name[16] = {};
    // The ANSI name comes back with its stored case, converted through the system code page. The
    // returned length is 5.
    EXPECT_EQ(GetSoundName(app, latin, name, 16), 5);
    wchar_t wide[16] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 16);
    EXPECT_STREQ(wide,
                 L"\x00C9"
                 L"clat");
    // With a 3-character buffer, the result is still the full length 5, but only two characters
    // and the terminator are copied.
    EXPECT_EQ(GetSoundNameW(app, latin, wide, 3), 5) << "the whole length, the copy cut";
    EXPECT_STREQ(wide,
                 L"\x00C9"
                 L"c");
}

// storedSize is the data plus the name in the form asked, without a terminator. For example, ANSI
// gives 10 + 5 = 15 and wide gives 10 + 2 * 5 = 20.
TEST_F(SoundEntryTest, InfoCountsTheNameInTheFormAsked) {
    const uint8_t data[10] = {};
    const int32_t handle = AddSound(app, 0x12, L"seven", data, 10);
    SoundInfo ansi{}, wide{};
    ASSERT_EQ(GetSoundInfo(app, handle, &ansi), 1);
    ASSERT_EQ(GetSoundInfoW(app, handle, &wide), 1);
    EXPECT_EQ(ansi.storedSize, 15);
    EXPECT_EQ(wide.storedSize, 20);
    EXPECT_EQ(ansi.nameLength, 5);
    EXPECT_EQ(ansi.flags, 0x12u);
    EXPECT_EQ(GetSoundData(app, handle, nullptr), 10);
    // SetSoundKind replaces only bits 0-3, so 0x12 with 0x31 gives 0x11.
    EXPECT_EQ(SetSoundKind(app, handle, 0x31), 1);
    ASSERT_EQ(GetSoundInfo(app, handle, &ansi), 1);
    EXPECT_EQ(ansi.flags, 0x11u) << "0x10 kept, only bits 0-3 replaced";
    // An unknown handle returns 0 and also zeroes the info passed in.
    EXPECT_EQ(GetSoundInfo(app, 99, &ansi), 0);
    EXPECT_EQ(ansi.flags, 0u);
    // A null application record or a negative data size adds nothing and returns 0.
    EXPECT_EQ(AddSound(nullptr, 1, L"x", nullptr, 0), 0);
    EXPECT_EQ(AddSound(app, 1, L"x", nullptr, -1), 0);
}

// The extra reference added before SetSoundA is still counted afterwards. The handle stays the
// same while the name and the data change.
TEST_F(SoundEntryTest, SetSoundReplacesInPlaceKeepingReferences) {
    const uint8_t a[3] = {1, 2, 3}, b[6] = {4, 5, 6, 7, 8, 9};
    const int32_t handle = AddSound(app, 1, L"first", a, 3);
    AddSoundReference(app, handle);
    EXPECT_EQ(SetSoundA(app, handle, 1, "second", b, 6), handle);
    SoundInfo info{};
    ASSERT_EQ(GetSoundInfoW(app, handle, &info), 1);
    EXPECT_EQ(info.extraReferences, 1);
    EXPECT_EQ(FindSound(app, 1, L"SECOND"), handle);
    EXPECT_EQ(FindSound(app, 1, L"first"), 0);
    uint8_t out[6] = {};
    EXPECT_EQ(GetSoundData(app, handle, out), 6);
    EXPECT_EQ(std::memcmp(out, b, 6), 0);
    // Its own data and name given back: copied out before the old entry goes.
    auto* entry = static_cast<SoundEntry*>(GetBankItem(app, kBankSounds, handle));
    // The entry's own name and data pointers are passed back in, and the data must come out
    // unchanged.
    EXPECT_EQ(SetSound(app, handle, 1, entry->name, GetSoundDataPointer(app, handle), 6), handle);
    EXPECT_EQ(GetSoundData(app, handle, out), 6);
    EXPECT_EQ(std::memcmp(out, b, 6), 0);
    EXPECT_EQ(FindSound(app, 1, L"second"), handle);
}

// A file holding a name prefix and a sound, plain or as a length-prefixed
// compressed block, at offset 16 after filler bytes.
struct DescribedFile {
    // This is the whole file content: 16 filler bytes of 0xCC, then either the block or a 4-byte
    // length followed by the compressed stream.
    Bytes bytes;
    uint32_t size;  // the block once unpacked
    // This is the length of the "name!" prefix with its zero byte, which is 6.
    uint32_t prefix;
};

// The block is the 6-byte prefix followed by the sound, and size counts both. The compressed form
// is written to a scratch file by CompressMemoryToFile, then read back whole. Its length is stored
// as four little-endian bytes at offset 16, so the stream starts at offset 20.
DescribedFile MakeDescribedFile(TempFiles& temp, const Bytes& sound, bool compressed) {
    DescribedFile f;
    Bytes block = {'n', 'a', 'm', 'e', '!', 0};
    f.prefix = uint32_t(block.size());
    block.insert(block.end(), sound.begin(), sound.end());
    f.size = uint32_t(block.size());
    f.bytes.assign(16, 0xCC);
    if (!compressed) {
        f.bytes.insert(f.bytes.end(), block.begin(), block.end());
        return f;
    }
    // The library's own deflate writes the stream; its length goes before it.
    const std::wstring scratch = temp.Write(L"scratch.z", {});
    HANDLE out = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(CompressMemoryToFile(out, block.data(), uint32_t(block.size()), 9), 0u);
    CloseHandle(out);
    HANDLE in = CreateFileW(scratch.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Bytes stream(GetFileSize(in, nullptr));
    DWORD got = 0;
    ReadFile(in, stream.data(), DWORD(stream.size()), &got, nullptr);
    CloseHandle(in);
    const uint32_t length = uint32_t(stream.size());
    for (int i = 0; i < 4; ++i) f.bytes.push_back(uint8_t(length >> (8 * i)));
    f.bytes.insert(f.bytes.end(), stream.begin(), stream.end());
    return f;
}

// The handle, then the offset, the block's size, the prefix's length and
// the compressed word.
Bytes DescriptorBytes(HANDLE file, uint32_t offset, uint32_t size, uint32_t prefix,
                      uint32_t compressed) {
    // The handle takes its native width (4 or 8 bytes), followed by four 32-bit words in host
    // order, which makes sizeof(HANDLE) + 16 bytes.
    Bytes b(sizeof(HANDLE) + 16);
    std::memcpy(b.data(), &file, sizeof(HANDLE));
    const uint32_t words[4] = {offset, size, prefix, compressed};
    std::memcpy(b.data() + sizeof(HANDLE), words, 16);
    return b;
}

// The descriptor points at offset 16 of a real file. The first play must load the block into the
// entry itself. The descriptor flag is dropped (flags become 1), the extra reference is kept, and
// the data holds only the sound, because the prefix is removed.
TEST_F(SoundEntryTest, DescriptorEntriesLoadOnFirstPlayAndAreReplacedInPlace) {
    const Bytes sound = ShortSample();
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const DescribedFile f = MakeDescribedFile(temp, sound, compressed);
        const std::wstring path = temp.Write(compressed ? L"packed.bin" : L"plain.bin", f.bytes);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const Bytes d = DescriptorBytes(file, 16, f.size, f.prefix, compressed);
        const int32_t handle = AddSound(app, 1 | quarls::SOUND_FILE_DESCRIPTOR, L"described",
                                        d.data(), int32_t(d.size()));
        AddSoundReference(app, handle);
        EXPECT_EQ(Play(handle), 0u);
        // The entry now holds the sound itself, prefix stripped, same handle.
        SoundInfo info{};
        ASSERT_EQ(GetSoundInfoW(app, handle, &info), 1);
        EXPECT_EQ(info.flags, 1u);
        EXPECT_EQ(info.extraReferences, 1);
        ASSERT_EQ(GetSoundData(app, handle, nullptr), int32_t(sound.size()));
        EXPECT_EQ(std::memcmp(GetSoundDataPointer(app, handle), sound.data(), sound.size()), 0);
        EXPECT_EQ(FindSound(app, 1, L"DESCRIBED"), handle);
        EXPECT_EQ(FindChannel(app, uintptr_t(handle)), 1);
        EXPECT_EQ(IsSoundPlaying(app, uintptr_t(handle)), 1);
        // The entry has two references, so it takes two releases to free it. The file handle is
        // closed only after that.
        StopSound(app, 1, 0);
        ReleaseSoundEntry(app, handle);
        ReleaseSoundEntry(app, handle);
        CloseHandle(file);
    }
}

// Each case keeps a valid file but one value is wrong. For example, the past-the-end case ends at
// 16 + plainLength - 15 = plainLength + 1. Offset 0 makes the length word come from the filler,
// 0xCCCCCCCC, far beyond the file. The packed sizes off by one must be refused after inflating.
TEST_F(SoundEntryTest, HostileDescriptorsAreRefusedBeforeAnythingIsRead) {
    const DescribedFile plain = MakeDescribedFile(temp, ShortSample(), false);
    const DescribedFile packed = MakeDescribedFile(temp, ShortSample(), true);
    const std::wstring plainPath = temp.Write(L"hostile-plain.bin", plain.bytes);
    const std::wstring packedPath = temp.Write(L"hostile-packed.bin", packed.bytes);
    HANDLE plainFile = CreateFileW(plainPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    HANDLE packedFile = CreateFileW(packedPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    const uint32_t plainLength = uint32_t(plain.bytes.size());
    struct Case {
        const char* what;
        HANDLE file;
        uint32_t offset, size, prefix, compressed;
    } cases[] = {
        {"prefix longer than the block", plainFile, 16, 10, 11, 0},
        {"block past the end of the file", plainFile, 16, plainLength - 15, 0, 0},
        {"offset past the end of the file", plainFile, plainLength + 1, 0, 0, 0},
        {"offset wrapping 4 GiB", plainFile, 0xFFFFFFF0u, 0x40, 0, 0},
        {"compressed flag of 2", plainFile, 16, 10, 0, 2},
        {"size beyond the limit", plainFile, 16, 0x80000000u, 0, 0},
        {"stream makes more than the size", packedFile, 16, packed.size - 1, 6, 1},
        {"stream makes less than the size", packedFile, 16, packed.size + 1, 6, 1},
        {"length prefix read from filler bytes", packedFile, 0, packed.size, 6, 1},
        {"no file", INVALID_HANDLE_VALUE, 16, 10, 0, 0},
    };
    for (const Case& c : cases) {
        const Bytes d = DescriptorBytes(c.file, c.offset, c.size, c.prefix, c.compressed);
        const int32_t handle =
            AddSound(app, 1 | quarls::SOUND_FILE_DESCRIPTOR, L"bad", d.data(), int32_t(d.size()));
        EXPECT_EQ(Play(handle), 0xFFFFFFFFull) << c.what;
        SoundInfo info{};
        ASSERT_EQ(GetSoundInfoW(app, handle, &info), 1);
        // 0x11 is kind 1 plus the descriptor flag, exactly as added. A refused play leaves the
        // entry as it was.
        EXPECT_EQ(info.flags, 0x11u) << c.what << ": the entry stays as it was";
        EXPECT_EQ(FindChannel(app, uintptr_t(handle)), 0) << c.what;
        ReleaseSoundEntry(app, handle);
    }
    // These bytes are one short of a descriptor's handle plus its four words.
    const Bytes shortData(sizeof(HANDLE) + 15, 0);
    const int32_t cut = AddSound(app, 1 | quarls::SOUND_FILE_DESCRIPTOR, L"cut", shortData.data(),
                                 int32_t(shortData.size()));
    EXPECT_EQ(Play(cut), 0xFFFFFFFFull) << "descriptor shorter than its words";
    CloseHandle(plainFile);
    CloseHandle(packedFile);
}

// A range entry: the handle (or the invalid value and a UTF-16 name),
// the range's offset and size, and the header bytes at its start.
Bytes RangeBytes(HANDLE file, uint32_t offset, uint32_t size, uint32_t header,
                 const std::wstring& name = std::wstring()) {
    // After the handle come three words: offset, size and header length. A name, when given,
    // follows as UTF-16 with its terminator. wchar_t is two bytes on this platform, so that is 2 *
    // (length + 1) bytes.
    Bytes b(sizeof(HANDLE) + 12);
    std::memcpy(b.data(), &file, sizeof(HANDLE));
    const uint32_t words[3] = {offset, size, header};
    std::memcpy(b.data() + sizeof(HANDLE), words, 12);
    const auto* text = reinterpret_cast<const uint8_t*>(name.c_str());
    if (!name.empty()) b.insert(b.end(), text, text + 2 * (name.size() + 1));
    return b;
}

TEST_F(SoundEntryTest, RangeEntriesReadTheirPartOfAFile) {
    // Filler, a 6-byte header, the sound (200 ms), then bytes of another sound.
    const Bytes sound = ShortSample(1600);
    // The file is laid out as 10 filler bytes, a 6-byte header of 0x5A, the sound, and 64 trailing
    // bytes of 0x77. A range at offset 10 with size 6 + sound covers exactly the header and the
    // sound.
    Bytes contents(10, 0xAB);
    contents.insert(contents.end(), 6, 0x5A);
    contents.insert(contents.end(), sound.begin(), sound.end());
    contents.insert(contents.end(), 64, 0x77);
    const std::wstring path = temp.Write(L"ranges.bin", contents);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const uint32_t size = uint32_t(6 + sound.size());
    const uint32_t length = uint32_t(contents.size());
    struct Case {
        const char* what;
        Bytes data;
        uint64_t result;
    } cases[] = {
        {"by handle", RangeBytes(file, 10, size, 6), 0},
        {"by name", RangeBytes(INVALID_HANDLE_VALUE, 10, size, 6, path), 0},
        {"by handle, past the file's end", RangeBytes(file, length - size + 1, size, 6),
         0xFFFFFFFFull},
        {"by name, past the file's end",
         RangeBytes(INVALID_HANDLE_VALUE, length - size + 1, size, 6, path), 0xFFFFFFFFull},
        {"by name, no such file", RangeBytes(INVALID_HANDLE_VALUE, 10, size, 6, path + L"x"),
         0xFFFFFFFFull},
        {"header filling the range", RangeBytes(file, 10, 6, 6), 0xFFFFFFFFull},
        {"no name after the invalid handle", RangeBytes(INVALID_HANDLE_VALUE, 10, size, 6),
         0xFFFFFFFFull},
    };
    for (const Case& c : cases) {
        const int32_t handle = AddSound(app, 1 | quarls::SOUND_FILE_RANGE, L"range", c.data.data(),
                                        int32_t(c.data.size()));
        EXPECT_EQ(Play(uintptr_t(handle), 0, 1, 1), c.result) << c.what;
        if (c.result == 0) {
            // A length of 200 ms shows that the trailing 64 bytes were not played as part of the
            // sound.
            EXPECT_EQ(GetChannelLengthMs(app, 1), 200) << c.what << ": the range's sound only";
            EXPECT_EQ(IsChannelPlaying(app, 1), 1) << c.what;
        }
        StopChannel(app, 1);
        ReleaseSoundEntry(app, handle);
    }
    CloseHandle(file);
}

TEST_F(SoundEntryTest, ReleasingOrReplacingAnEntryFirstStopsItsChannels) {
    // kept plays on channel 1, released on channels 2 and 3, and replaced on channel 4.
    const int32_t kept = AddSample(L"kept");
    const int32_t released = AddSample(L"released");
    const int32_t replaced = AddSample(L"replaced");
    ASSERT_EQ(Play(kept), 0u);
    ASSERT_EQ(Play(released), 0u);
    ASSERT_EQ(Play(released), 0u);
    ASSERT_EQ(Play(replaced), 0u);
    const size_t before = size_t(manager->GetSoundCount());
    // Releasing the last reference stops both channels of that entry and releases their two sounds
    // from the manager.
    EXPECT_EQ(ReleaseSoundEntry(app, released), 0);
    EXPECT_EQ(app->channels[1].sound, nullptr);
    EXPECT_EQ(app->channels[2].sound, nullptr);
    EXPECT_EQ(size_t(manager->GetSoundCount()), before - 2) << "their sounds released";
    const Bytes other = ShortSample(400);
    // Replacing an entry stops only channel 4. Channel 1, which plays another entry, continues.
    EXPECT_EQ(SetSound(app, replaced, 1, L"replaced", other.data(), int32_t(other.size())),
              replaced);
    EXPECT_EQ(app->channels[3].sound, nullptr);
    EXPECT_NE(app->channels[0].sound, nullptr) << "another entry's channel plays on";
    EXPECT_EQ(IsSoundPlaying(app, uintptr_t(kept)), 1);
    // A shared entry losing one of two references keeps its channel.
    AddSoundReference(app, kept);
    EXPECT_EQ(ReleaseSoundEntry(app, kept), 1);
    EXPECT_NE(app->channels[0].sound, nullptr);
}

}  // namespace
}  // namespace channel_test
