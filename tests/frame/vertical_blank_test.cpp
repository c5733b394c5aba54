// The vertical-blank interface: the system's (DirectDraw, loaded at run
// time) answers and releases; a replacement factory stands in for it. The
// interface is compiled into this program.
#include <gtest/gtest.h>
#include <windows.h>

#include "frame/vertical_blank.cpp"

namespace {

using quarls::VerticalBlank;

TEST(VerticalBlank, SystemInterfaceAnswersAndReleases) {
    VerticalBlank* blank = quarls::CreateSystemVerticalBlank();
    if (!blank) GTEST_SKIP() << "no DirectDraw device";
    // The display may not tell the line; asking must not fail otherwise.
    uint32_t line = 0xFFFFFFFF;
    if (blank->GetScanLine(&line)) EXPECT_LT(line, 100000u);
    bool inBlank = false;
    blank->IsInBlank(&inBlank);
    EXPECT_TRUE(blank->WaitForBlank());
    blank->Release();
}

// A fake display: scan lines from a script, waits counted.
class ScriptedBlank final : public VerticalBlank {
public:
    bool GetScanLine(uint32_t* line) override {
        *line = next++;
        return true;
    }
    bool IsInBlank(bool* inBlank) override {
        *inBlank = next > 100;
        return true;
    }
    bool WaitForBlank() override {
        ++waits;
        return true;
    }
    void Release() override { ++releases; }
    uint32_t next = 0;
    int waits = 0;
    int releases = 0;
};

ScriptedBlank g_scripted;

TEST(VerticalBlank, FactoryCanBeReplaced) {
    quarls::SetVerticalBlankFactory([]() -> VerticalBlank* { return &g_scripted; });
    VerticalBlank* blank = quarls::CreateVerticalBlank();
    EXPECT_EQ(blank, &g_scripted);
    uint32_t line = 0;
    ASSERT_TRUE(blank->GetScanLine(&line));
    ASSERT_TRUE(blank->GetScanLine(&line));
    EXPECT_EQ(line, 1u);
    EXPECT_TRUE(blank->WaitForBlank());
    EXPECT_EQ(g_scripted.waits, 1);
    blank->Release();
    EXPECT_EQ(g_scripted.releases, 1);

    quarls::SetVerticalBlankFactory(nullptr);
    VerticalBlank* system = quarls::CreateVerticalBlank();
    EXPECT_NE(system, &g_scripted);
    if (system) system->Release();
}

}  // namespace
