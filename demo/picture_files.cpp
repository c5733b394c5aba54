/*
 * Sends the scene through the image plug-ins and checks what comes back. It loads the plug-ins
 * from the program's "plugins" folder and lists each one with its id and extensions. It then saves
 * the scene as PNG, BMP and JPEG into the output folder, or the temp folder when none is given.
 * Each file is read back and its mean channel difference from the scene is compared with that
 * format's tolerance. When the contact sheet could be made, each picture read back is shrunk into
 * a third of it, and the sheet is saved as PNG. The result is the number of failed checks.
 */
#include "demo/picture_files.h"

#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/filter_mgr.h"
#include "filters/image_files.h"
#include "surface/surface.h"

namespace demo {
namespace {

std::wstring Widen(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    // With a length of -1 the count includes the terminator, so n - 1 characters are kept; a
    // failed conversion returns 0 and leaves the string empty.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], int(wide.size()));
    wide.resize(n > 0 ? size_t(n - 1) : 0);
    return wide;
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, giving an empty folder.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The id's four bytes in memory order, so an id filled by memcpy from "PNG " prints back as "PNG
// ".
std::string IdText(uint32_t id) { return std::string(reinterpret_cast<const char*>(&id), 4); }

// The mean difference of a channel between two surfaces of one size.
double MeanDifference(cSurface& a, cSurface& b) {
    double total = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            uint32_t p = 0, q = 0;
            a.GetPixelRGB(x, y, &p);
            b.GetPixelRGB(x, y, &q);
            // Shifts 0, 8 and 16 cover the three colour bytes; the top byte is ignored.
            for (int shift = 0; shift < 24; shift += 8)
                total += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        }
    // Averaged over three channels of every pixel, so the result lies between 0 and 255.
    return total / (3.0 * a.GetWidth() * a.GetHeight());
}

}  // namespace

int ShowPictureFiles(cSurface& scene, const char* outputFolder) {
    int failed = 0;
    std::wstring folder;
    if (outputFolder) {
        folder = Widen(outputFolder);
    } else {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = temp;
    }
    // A trailing backslash lets file names be appended directly.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';

    CImageFilterMgr* manager = NewImageFilterMgr();
    // Without a manager no format can be tried, so this counts as one failure.
    if (!manager) return 1;
    manager->Initialize((ProgramFolder() + L"plugins").c_str(), 0);
    std::printf("Image plug-ins: %d\n", manager->GetFilterCount());
    for (int32_t i = 0; i < manager->GetFilterCount(); ++i) {
        std::string extensions;
        for (const char* const* e = manager->GetFilterExts(i); *e; ++e)
            extensions += std::string(extensions.empty() ? "" : " ") + *e;
        std::printf("  %d: \"%s\" %s (%s)\n", i, IdText(manager->GetFilterID(i)).c_str(),
                    manager->GetFilterName(i), extensions.c_str());
    }

    // The scene through each format and back: lossless formats return the
    // same pixels, JPEG close ones (the scene's noise patterns are its
    // hardest case).
    const struct {
        const char* id;
        const wchar_t* file;
        double tolerance;
    } formats[] = {{"PNG ", L"scene.png", 0}, {"BMP ", L"scene-copy.bmp", 0}, {"JPEG", L"scene.jpg", 16}};
    cSurface loaded[3];
    // Integer thirds: a 320x240 scene gives 106x80 thumbnails and a 318x80 sheet.
    const int thumbW = scene.GetWidth() / 3, thumbH = scene.GetHeight() / 3;
    cSurface* prototype = nullptr;
    cSurface sheet;
    const bool sheetMade = cSurface::GetSurfacePrototype(&prototype, 24, SURFACE_TYPE_MEMORY, 0) &&
                           sheet.Create(3 * thumbW, thumbH, *prototype);
    for (int f = 0; f < 3; ++f) {
        uint32_t id;
        // The four id characters are copied in memory order to make the filter id.
        std::memcpy(&id, formats[f].id, 4);
        const std::wstring path = folder + formats[f].file;
        const bool saved = SaveImageFile(manager, path.c_str(), &scene, id) != 0;
        uint32_t readBy = 0;
        // readBy receives the id of the plug-in that actually read the file.
        const bool read = saved && LoadImageFile(manager, path.c_str(), &loaded[f], &readBy, 0);
        const bool sameSize = read && loaded[f].GetWidth() == scene.GetWidth() &&
                              loaded[f].GetHeight() == scene.GetHeight();
        // MeanDifference needs equal sizes; 255, the largest possible mean, fails every tolerance.
        const double difference = sameSize ? MeanDifference(scene, loaded[f]) : 255;
        const bool ok = sameSize && difference <= formats[f].tolerance;
        std::printf("  scene as \"%s\": saved %s, read back by \"%s\" at %dx%d, %d bits,"
                    " mean channel difference %.2f: %s\n",
                    formats[f].id, saved ? "yes" : "no", read ? IdText(readBy).c_str() : "-",
                    read ? loaded[f].GetWidth() : 0, read ? loaded[f].GetHeight() : 0,
                    read ? loaded[f].GetDepth() : 0, difference, ok ? "ok" : "FAILED");
        failed += ok ? 0 : 1;
        if (sheetMade && read)
            loaded[f].Stretch(sheet, f * thumbW, 0, thumbW, thumbH, 0, 0, loaded[f].GetWidth(),
                              loaded[f].GetHeight(), 0, 0, 0, 1 /* smoothing resampler */);
    }
    const std::wstring sheetPath = folder + L"contact-sheet.png";
    const bool sheetSaved = sheetMade && SaveImageFile(manager, sheetPath.c_str(), &sheet, 0x20474E50);
    std::printf("  contact sheet of the three pictures read back (%dx%d) saved as PNG: %s\n",
                3 * thumbW, thumbH, sheetSaved ? "yes" : "FAILED");
    failed += sheetSaved ? 0 : 1;
    manager->Free();
    manager->Delete();
    return failed;
}

}  // namespace demo
