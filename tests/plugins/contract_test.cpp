// The plug-in contract as the filter manager reads it: every plug-in exports
// the entry points by their exact names, its filter objects answer with the
// same identifier, and each recognises its own format only.
#include "tests/plugins/plugin_support.h"

// The library's memory streams for the SDK's stream test (which cannot see
// the library's declarations).
CInputFile* NewLibraryInput(const void* data, uint32_t size) {
    // The input stream is created by the library and attached to the caller's bytes. A null from
    // NewInputMemFile is passed through.
    CInputMemFile* in = NewInputMemFile();
    if (in) in->Attach(data, size);
    return in;
}
COutputFile* NewLibraryOutput() { return new COutputMemFile; }
const uint8_t* LibraryOutputBytes(COutputFile* output) {
    return static_cast<COutputMemFile*>(output)->GetBuffer();
}
// Each stream is released through the library's own routine, the input through Delete and the
// output through its scalar deleting destructor with 1, to pair with the new in NewLibraryOutput.
void DeleteLibraryStreams(CInputFile* input, COutputFile* output) {
    if (input) input->Delete();
    if (output) output->ScalarDeletingDestructor(1);
}

namespace {

using namespace plugin_test;

// The answers expected from one plug-in module, and writeDepths is its WRITE_DEPTH_ flags.
struct Module {
    const wchar_t* file;
    const char* id;  // four characters
    const char* name;
    const wchar_t* nameW;
    const char* firstExtension;
    int32_t writeDepths;
};
const Module kModules[] = {
    {L"bmp.ift", "BMP ", "BMP", L"BMP", "bmp", WRITE_DEPTH_8 | WRITE_DEPTH_24 | WRITE_DEPTH_32},
    {L"png.ift", "PNG ", "PNG", L"PNG", "png", WRITE_DEPTH_8 | WRITE_DEPTH_24 | WRITE_DEPTH_32},
    {L"jpeg.ift", "JPEG", "JPEG", L"JPEG", "jpg", WRITE_DEPTH_24 | WRITE_DEPTH_32},
};

// Copies the four characters in memory order, so "BMP " compares equal to an ID stored the same
// way in a uint32_t.
uint32_t FourCharacters(const char* id) {
    uint32_t value;
    std::memcpy(&value, id, 4);
    return value;
}

// For every module, the named exports must all resolve. The object from CreateFilter must give the
// same ID as GetFilterID. Each narrow extension must equal its wide counterpart character by
// character, and both lists must end with null at the same index.
TEST(PluginContract, ExportsAndFilterObjectsAgree) {
    for (const Module& m : kModules) {
        SCOPED_TRACE(m.name);
        const Plugin plugin(m.file);
        ASSERT_NE(plugin.module(), nullptr);
        const auto id = plugin.Export<uint32_t(__cdecl*)()>("GetFilterID");
        const auto name = plugin.Export<const char*(__cdecl*)()>("GetFilterName");
        const auto nameW = plugin.Export<const wchar_t*(__cdecl*)()>("GetFilterNameW");
        const auto exts = plugin.Export<const char* const*(__cdecl*)()>("GetFilterExts");
        const auto extsW = plugin.Export<const wchar_t* const*(__cdecl*)()>("GetFilterExtsW");
        const auto priority = plugin.Export<uint32_t(__cdecl*)()>("GetPriority");
        ASSERT_TRUE(id && name && nameW && exts && extsW && priority);
        ASSERT_NE(plugin.Export<void*>("CanReadFile"), nullptr);
        EXPECT_EQ(id(), FourCharacters(m.id));
        EXPECT_STREQ(name(), m.name);
        EXPECT_STREQ(nameW(), m.nameW);
        ASSERT_NE(exts()[0], nullptr);
        EXPECT_STREQ(exts()[0], m.firstExtension);
        size_t count = 0;
        while (exts()[count]) {
            ASSERT_NE(extsW()[count], nullptr);
            EXPECT_EQ(std::string(exts()[count]),
                      std::string(extsW()[count], extsW()[count] + std::wcslen(extsW()[count])));
            ++count;
        }
        EXPECT_EQ(extsW()[count], nullptr);
        // Sorted ahead of plug-ins that give no priority.
        EXPECT_LT(priority(), 8192u);

        // The object reads and writes still images only, and it writes the depths listed in
        // kModules.
        FilterPtr filter(plugin.Create());
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetFilterID(), id());
        EXPECT_EQ(filter->CanReadImages(), 1);
        EXPECT_EQ(filter->CanWriteImages(), 1);
        EXPECT_EQ(filter->CanReadAnimations(), 0);
        EXPECT_EQ(filter->CanWriteAnimations(), 0);
        EXPECT_EQ(filter->IsAnimation(), 0);
        EXPECT_EQ(filter->GetWriteDepths(), uint32_t(m.writeDepths));
        // The library frees the palette a plug-in made, through the base
        // class, when the object is released.
        EXPECT_EQ(filter->SetPaletteSize(16), 1);
    }
}

// Each plug-in writes a 3 by 2, 24-bit picture. A text file and an empty file are added, so file
// index f matches module index f and "own" is f == p.
TEST(PluginContract, EachRecognisesItsOwnFormatOnly) {
    // One small file of each format, written by its plug-in.
    Picture picture;
    picture.width = 3;
    picture.height = 2;
    picture.depth = 24;
    picture.pitch = 9;
    picture.pixels = RandomBytes(18, 5);
    std::vector<std::vector<uint8_t>> files;
    for (const Module& m : kModules) {
        const Plugin plugin(m.file);
        ASSERT_NE(plugin.module(), nullptr);
        int32_t code;
        files.push_back(Write(plugin, picture, &code));
        ASSERT_EQ(code, IMG_OK) << m.name;
    }
    files.push_back({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    files.push_back({});

    for (size_t p = 0; p < std::size(kModules); ++p) {
        const Plugin plugin(kModules[p].file);
        const auto canReadFile = plugin.Export<int32_t(__cdecl*)(CInputFile*)>("CanReadFile");
        ASSERT_NE(canReadFile, nullptr);
        FilterPtr filter(plugin.Create());
        for (size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE(testing::Message() << kModules[p].name << " on file " << f);
            const bool own = f == p;
            CInputMemFile in;
            in.Attach(files[f].data(), uint32_t(files[f].size()));
            EXPECT_EQ(canReadFile(&in) != 0, own);
            // CanReadFile has read from the stream, so it is rewound before CanRead, and again
            // before Open.
            in.Seek(0, FILE_SEEK_FROM_START);
            EXPECT_EQ(filter->CanRead(&in) != 0, own);
            // Opening another format's bytes fails cleanly.
            if (!own) {
                // A fresh filter, so that Open starts from an unused object.
                FilterPtr other(plugin.Create());
                in.Seek(0, FILE_SEEK_FROM_START);
                EXPECT_NE(other->Open(&in), IMG_OK);
            }
        }
    }
}

}  // namespace
