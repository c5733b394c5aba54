/*
 * Loads, saves and queries image files through a CImageIO bound to an image filter manager, and
 * fills or reads cSurface objects with the pixels. Loading runs OpenFile or OpenStream, then
 * LoadInto: PrepareSurface sizes the caller's surface, ReadInto copies the frame, and the
 * transparent colour and premultiplied alpha are applied; driver-backed surfaces are filled
 * through a memory surface and blitted back. Saving picks a depth the filter can write, converts
 * when needed, then calls SaveFile. The animation calls share these steps, but the caller owns the
 * CImageIO and keeps it open between OpenAnimation or CreateAnimation and CloseAnimation.
 */
#include "filters/image_files.h"

#include <cstring>

#include "core/portable/sizes.h"
#include "filters/filter_mgr.h"
#include "filters/image_io.h"
#include "io/input_file.h"
#include "surface/surface.h"
#include "text/text_conversion.h"

namespace {

// The filter SaveImageFile uses when it is given a filter identifier of 0.
constexpr uint32_t kBmpID = 0x20504D42;  // "BMP "
// GiveKey sets this after the real colour when LOAD_OPAQUE is given.
constexpr uint32_t kOpaque = 0xFFFFFFFF;

// A whole 256-entry logical palette on the stack.
struct PaletteBlock {
    // The two header words mirror the start of LOGPALETTE, so get() can hand the block to calls
    // that take a logical palette.
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
    LOGPALETTE* get() { return reinterpret_cast<LOGPALETTE*>(this); }
};
// Two header words plus 256 four-byte entries.
static_assert(sizeof(PaletteBlock) == 1028, "a logical palette of 256 entries");

// The surface's palette as a logical palette; false when it has none.
bool SurfacePalette(cSurface& surface, PaletteBlock& out) {
    // Zeroed first, so entries beyond the count copied below stay zero.
    std::memset(&out, 0, sizeof out);
    out.version = 0x300;
    // Asked with no buffer; the answer is used as the surface's entry count.
    const int32_t count = surface.GetPaletteEntries(nullptr, 0, 0);
    // A surface deeper than 8 bits gives no palette, even if it reports entries.
    if (surface.GetDepth() > 8 || count <= 0) return false;
    // Clamped to the block's room: a count of 300 copies 256 entries.
    out.count = WORD(count > 256 ? 256 : count);
    surface.GetPaletteEntries(out.entries, 0, out.count);
    return true;
}

// Sets the transparent colour, then -1 when the surface is to be opaque.
void GiveKey(cSurface& surface, uint32_t colour, uint32_t flags) {
    surface.SetTransparentColor(colour);
    if (flags & LOAD_OPAQUE) surface.SetTransparentColor(kOpaque);
}

// The surface types LoadInto fills through a temporary memory surface rather than locking
// directly.
bool IsDriverBacked(int32_t type) {
    return type == SURFACE_TYPE_DRIVER_5 || type == SURFACE_TYPE_DRIVER_6 ||
           type == SURFACE_TYPE_DRIVER_7;
}

// Steps shared by loading and opening an animation: the surface made to
// take the picture (its depth and size) and the picture's palette applied.
// `target` receives the 8-bit target palette (null: the picture's own).
bool PrepareSurface(CImageIO& io, cSurface& surface, uint32_t flags, uint32_t key,
                    PaletteBlock& targetBlock, const LOGPALETTE*& target) {
    const int32_t w = io.GetWidth(), h = io.GetHeight(), depth = io.GetDepth();
    target = nullptr;
    // The size comes from the file: a picture no surface can hold is
    // refused before the caller's surface is touched.
    const auto rowBytes = quarls::RowBytes(w, 32);
    if (w <= 0 || h <= 0 || !rowBytes || !quarls::BlockBytes(h, *rowBytes)) return false;
    const bool valid = surface.IsValid();
    // A valid surface is reused when its depth already matches the picture, or when
    // LOAD_KEEP_DEPTH asks to keep a depth that differs.
    if (valid && (surface.GetDepth() == depth || (flags & LOAD_KEEP_DEPTH))) {
        // An 8-bit surface keeps its palette as the target when asked to,
        // and when the picture has none of its own to give.
        if (surface.GetDepth() == 8 && ((flags & LOAD_KEEP_PALETTE) || !io.GetPalette()) &&
            SurfacePalette(surface, targetBlock))
            target = targetBlock.get();
    } else {
        cSurface* prototype = nullptr;
        // An invalid surface is replaced by a memory surface; a valid one keeps its own type and
        // driver.
        const int32_t type = valid ? surface.GetType() : SURFACE_TYPE_MEMORY;
        const int32_t driver = valid ? surface.GetDriver() : SURFACE_DRIVER_NONE;
        // Pictures of 8 bits or fewer get an 8-bit surface, so a 4-bit picture loads into 8 bits.
        if (!cSurface::GetSurfacePrototype(&prototype, depth <= 8 ? 8 : depth, type, driver) ||
            !prototype || !surface.Create(w, h, *prototype))
            return false;
        // Create gives a new surface, so the key the caller's surface had before is applied to it
        // again.
        GiveKey(surface, key, flags);
    }
    if (surface.GetWidth() != w || surface.GetHeight() != h) {
        // Recreated at the picture's size from a small copy of itself, so
        // that it keeps its type, depth and palette.
        cSurface temporary;
        // Either Create failing fails the whole load.
        if (!temporary.Create(4, 4, surface) || !surface.Create(w, h, temporary)) return false;
        GiveKey(surface, key, flags);
    }
    return true;
}

// Reads the next frame into the surface: its palette from the picture
// unless kept, its alpha plane when the picture has alpha.
bool ReadInto(CImageIO& io, cSurface& surface, uint32_t flags, const LOGPALETTE* target) {
    // Only paletted surfaces take the picture's palette, and only when the caller did not ask to
    // keep the surface's own.
    if (surface.GetDepth() <= 8 && !(flags & LOAD_KEEP_PALETTE) && io.GetPalette())
        surface.SetPaletteFromLogPalette(io.GetPalette(), FALSE);
    uint8_t* pixels = surface.LockBuffer();
    if (!pixels) return false;
    uint8_t* alpha = nullptr;
    int32_t alphaPitch = 0;
    if (io.HasAlpha()) {
        // An alpha plane is added when the picture has alpha and the surface has none yet.
        if (!surface.HasAlpha()) surface.CreateAlpha();
        alpha = surface.GetAlphaBuffer();
        alphaPitch = surface.GetAlphaPitch();
    }
    // The target palette, when present, is passed so the filter maps the picture's indices onto
    // the surface's kept palette; null lets the picture's own palette stand.
    const int32_t result = io.ReadFrame(pixels, io.GetWidth(), io.GetHeight(), surface.GetPitch(),
                                        surface.GetDepth(), target, alpha, alphaPitch);
    // Unlocked whether or not ReadFrame succeeded.
    surface.UnlockBuffer(pixels);
    return result == IMG_OK;
}

// The picture's transparent colour when it has one.
bool FilterKey(CImageIO& io, uint32_t& colour) { return io.GetTransparentColor(&colour) != 0; }

// The shared load path for files and streams; the CImageIO must already be open. It answers 1 and
// reports the filter identifier only when every step succeeds.
BOOL LoadInto(CImageFilterMgr* manager, CImageIO& io, cSurface& real, uint32_t* filterID,
              uint32_t flags) {
    // Read before PrepareSurface, which may recreate the surface and lose the caller's key.
    const uint32_t key = real.GetTransparentColor();
    if (io.GetWidth() <= 0 || io.GetHeight() <= 0) return 0;
    PaletteBlock targetBlock;
    const LOGPALETTE* target = nullptr;
    if (!PrepareSurface(io, real, flags, key, targetBlock, target)) return 0;

    // Driver-backed surfaces are filled through a plain memory surface.
    cSurface temporary;
    cSurface* surface = &real;
    // The temporary copies the real surface's depth and size, so the pixels read into it can be
    // blitted back unchanged.
    if (IsDriverBacked(real.GetType())) {
        cSurface* prototype = nullptr;
        if (!cSurface::GetSurfacePrototype(&prototype, real.GetDepth(), SURFACE_TYPE_MEMORY,
                                           SURFACE_DRIVER_NONE) ||
            !prototype || !temporary.Create(real.GetWidth(), real.GetHeight(), *prototype))
            return 0;
        // Paletted staging surfaces take the real palette so their indices mean the same colours.
        if (real.GetDepth() <= 8) temporary.SetPaletteFrom(real, FALSE);
        surface = &temporary;
    }
    if (!ReadInto(io, *surface, flags, target)) return 0;

    uint32_t colour = key;
    uint32_t pixel = 0;
    // The key is chosen in order: the picture's own transparent colour, else the top-left pixel
    // when LOAD_TOP_LEFT_KEY is given and that pixel can be read, else the surface's earlier key.
    // The last branch sets it again in case FilterKey changed it while failing.
    if (FilterKey(io, colour)) {
    } else if ((flags & LOAD_TOP_LEFT_KEY) && surface->GetPixelRGB(0, 0, &pixel)) {
        colour = pixel;
    } else {
        colour = key;
    }
    GiveKey(*surface, colour, flags);
    // Premultiplication needs all three: no LOAD_NO_PREMULTIPLY flag, an alpha plane, and a
    // nonzero alpha option on the manager.
    if (!(flags & LOAD_NO_PREMULTIPLY) && surface->HasAlpha() && manager->GetAlphaOption())
        surface->PremultiplyAlpha();

    // Copying back: palette first, then the key, then the pixels; a failed blit fails the load.
    if (surface == &temporary) {
        if (real.GetDepth() <= 8) real.SetPaletteFrom(temporary, FALSE);
        GiveKey(real, colour, flags);
        if (!temporary.BlitTo(real)) return 0;
    }
    // Written only on success; null is allowed.
    if (filterID) *filterID = io.GetFilterID();
    return 1;
}

// Depth to save at: the surface's kind, then the fallbacks the filter needs.
int32_t SaveDepth(cSurface& surface, uint32_t writable) {
    // The first choice follows the surface: 32 with alpha, 8 for an 8-bit surface, else 24, so a
    // 16-bit surface saves at 24.
    const int32_t first = surface.HasAlpha() ? 32 : surface.GetDepth() == 8 ? 8 : 24;
    // Fallback orders by first choice; an 8-bit surface on a filter writing only 24 and 32 bits
    // saves at 24.
    static const int32_t kOrder[3][3] = {{8, 24, 32}, {24, 32, 8}, {32, 24, 8}};
    const int row = first == 8 ? 0 : first == 24 ? 1 : 2;
    for (int32_t depth : kOrder[row]) {
        const uint32_t bit = depth == 8 ? WRITE_DEPTH_8 : depth == 24 ? WRITE_DEPTH_24 : WRITE_DEPTH_32;
        if (writable & bit) return depth;
    }
    // 0 when the filter writes none of the three depths, which fails the save.
    return 0;
}

BOOL SaveWith(CImageIO& io, const wchar_t* name, cSurface& surface, uint32_t filterID) {
    // The filter must exist and be able to write single images before anything is converted.
    if (!surface.IsValid() || !io.SelectFilterByID(filterID ? filterID : kBmpID) ||
        !io.CanWriteImages())
        return 0;
    const int32_t depth = SaveDepth(surface, io.GetWriteDepths());
    if (!depth) return 0;

    cSurface converted;
    cSurface* source = &surface;
    // A surface at another depth is blitted into a memory surface of the chosen depth, keeping its
    // key and, when it has one, an alpha plane.
    if (depth != surface.GetDepth()) {
        cSurface* prototype = nullptr;
        if (!cSurface::GetSurfacePrototype(&prototype, depth, SURFACE_TYPE_MEMORY,
                                           SURFACE_DRIVER_NONE) ||
            !prototype || !converted.Create(surface.GetWidth(), surface.GetHeight(), *prototype))
            return 0;
        converted.SetTransparentColor(surface.GetTransparentColor());
        if (surface.HasAlpha()) converted.CreateAlpha();
        if (!surface.BlitTo(converted)) return 0;
        source = &converted;
    }
    PaletteBlock palette;
    // Only a source of 8 bits or fewer passes a palette; deeper sources pass null.
    const bool hasPalette = SurfacePalette(*source, palette);
    uint8_t* pixels = source->LockBuffer();
    if (!pixels) return 0;
    // Without alpha the filter finds the transparent colour in the alpha
    // argument, as a one-element block.
    uint32_t key = source->GetTransparentColor();
    const uint8_t* alpha = reinterpret_cast<const uint8_t*>(&key);
    int32_t alphaPitch = 0;
    // With an alpha plane, the plane and its pitch replace the key block.
    if (source->HasAlpha()) {
        alpha = source->GetAlphaBuffer();
        alphaPitch = source->GetAlphaPitch();
    }
    const int32_t result =
        io.SaveFile(name, pixels, source->GetWidth(), source->GetHeight(), depth,
                    source->GetPitch(), hasPalette ? palette.get() : nullptr, alpha, alphaPitch);
    // Unlocked after SaveFile whatever its result.
    source->UnlockBuffer(pixels);
    return result == IMG_OK;
}

// The ANSI forms take names in the library's code page.
template <class Fn>
BOOL WithWideName(const char* name, Fn&& call) {
    // A null name fails before any conversion; a failed conversion fails too.
    if (!name) return 0;
    wchar_t* wide = ToWide(name, TEXT_LIBRARY_CODE_PAGE);
    if (!wide) return 0;
    const BOOL result = call(wide);
    // The wide copy is freed after the call, so the wide form must not keep the pointer.
    FreeText(wide);
    return result;
}

}  // namespace

BOOL CanReadImageFile(CImageFilterMgr* manager, const wchar_t* name) {
    if (!manager || !name) return 0;
    CImageIO io(manager);
    // Readable means some filter of the manager opens the file; the picture is not decoded.
    const BOOL readable = io.OpenFile(name) == IMG_OK;
    io.Close();
    return readable;
}

BOOL CanReadImageFile(CImageFilterMgr* manager, const char* name) {
    return WithWideName(name, [&](const wchar_t* w) { return CanReadImageFile(manager, w); });
}

BOOL GetImageFileKind(CImageFilterMgr* manager, const wchar_t* name, int32_t* still) {
    if (!manager || !name) return 0;
    CImageIO io(manager);
    if (io.OpenFile(name) != IMG_OK) return 0;
    // 1 for a still picture and 0 for an animation; a null pointer skips the answer but the call
    // still succeeds.
    if (still) *still = io.IsAnimation() ? 0 : 1;
    io.Close();
    return 1;
}

BOOL GetImageFileKind(CImageFilterMgr* manager, const char* name, int32_t* still) {
    return WithWideName(name, [&](const wchar_t* w) { return GetImageFileKind(manager, w, still); });
}

BOOL GetImageFilePalette(CImageFilterMgr* manager, const wchar_t* name, LOGPALETTE* palette) {
    if (!manager || !name || !palette) return 0;
    CImageIO io(manager);
    BOOL copied = 0;
    if (io.OpenFile(name) == IMG_OK) {
        const LOGPALETTE* own = io.GetPalette();
        // Only pictures of 8 bits or fewer with their own palette are copied; others answer 0.
        if (io.GetDepth() <= 8 && own) {
            // A logical palette has room for 256 entries, whatever its count says.
            const size_t entries = own->palNumEntries > 256 ? 256 : own->palNumEntries;
            // The 4 header bytes plus the entries; the caller's buffer must hold up to 256
            // entries.
            std::memcpy(palette, own, 4 + entries * sizeof(PALETTEENTRY));
            palette->palNumEntries = WORD(entries);
            copied = 1;
        }
    }
    io.Close();
    return copied;
}

BOOL GetImageFilePalette(CImageFilterMgr* manager, const char* name, LOGPALETTE* palette) {
    return WithWideName(name,
                        [&](const wchar_t* w) { return GetImageFilePalette(manager, w, palette); });
}

BOOL LoadImageStream(CImageFilterMgr* manager, CInputFile* stream, cSurface* surface,
                     uint32_t* filterID, uint32_t flags) {
    if (!manager || !stream || !surface) return 0;
    CImageIO io(manager);
    // The stream is read from its current position by the filters of the manager.
    if (io.OpenStream(stream) != IMG_OK) return 0;
    const BOOL loaded = LoadInto(manager, io, *surface, filterID, flags);
    io.Close();
    return loaded;
}

BOOL LoadImageFile(CImageFilterMgr* manager, const wchar_t* name, cSurface* surface,
                   uint32_t* filterID, uint32_t flags) {
    if (!manager || !name || !surface) return 0;
    CImageIO io(manager);
    if (io.OpenFile(name) != IMG_OK) return 0;
    const BOOL loaded = LoadInto(manager, io, *surface, filterID, flags);
    io.Close();
    return loaded;
}

BOOL LoadImageFile(CImageFilterMgr* manager, const char* name, cSurface* surface,
                   uint32_t* filterID, uint32_t flags) {
    return WithWideName(
        name, [&](const wchar_t* w) { return LoadImageFile(manager, w, surface, filterID, flags); });
}

BOOL SaveImageFile(CImageFilterMgr* manager, const wchar_t* name, cSurface* surface,
                   uint32_t filterID) {
    if (!manager || !name || !surface) return 0;
    CImageIO io(manager);
    // Closed whether or not the save succeeded.
    const BOOL saved = SaveWith(io, name, *surface, filterID);
    io.Close();
    return saved;
}

BOOL SaveImageFile(CImageFilterMgr* manager, const char* name, cSurface* surface,
                   uint32_t filterID) {
    return WithWideName(name,
                        [&](const wchar_t* w) { return SaveImageFile(manager, w, surface, filterID); });
}

// ---- animations ----

BOOL OpenAnimation(intptr_t, const wchar_t* name, cSurface* surface, CImageIO* io,
                   uint32_t flags) {
    // On success the CImageIO stays open after the first frame, for ReadAnimationFrame; on any
    // failure it is closed before returning 0.
    if (!io || !name || !surface) return 0;
    if (io->OpenFile(name) != IMG_OK) {
        io->Close();
        return 0;
    }
    const uint32_t key = surface->GetTransparentColor();
    PaletteBlock targetBlock;
    const LOGPALETTE* target = nullptr;
    // The first frame goes through the same preparation and read as a still load, but with no
    // driver staging, premultiplication or top-left key.
    bool ok = io->GetWidth() > 0 && io->GetHeight() > 0 &&
              PrepareSurface(*io, *surface, flags, key, targetBlock, target) &&
              ReadInto(*io, *surface, flags, target);
    if (ok) {
        uint32_t colour = key;
        FilterKey(*io, colour);
        GiveKey(*surface, colour, flags);
        return 1;
    }
    io->Close();
    return 0;
}

BOOL OpenAnimation(intptr_t unused, const char* name, cSurface* surface, CImageIO* io,
                   uint32_t flags) {
    return WithWideName(
        name, [&](const wchar_t* w) { return OpenAnimation(unused, w, surface, io, flags); });
}

// Reads the next frame into the surface as it stands: no resizing, no palette change and no target
// palette. Alpha is read only into a plane the surface already has.
BOOL ReadAnimationFrame(cSurface* surface, CImageIO* io) {
    if (!io || !surface || !surface->IsValid()) return 0;
    uint8_t* pixels = surface->LockBuffer();
    if (!pixels) return 0;
    uint8_t* alpha = io->HasAlpha() ? surface->GetAlphaBuffer() : nullptr;
    const int32_t alphaPitch = alpha ? surface->GetAlphaPitch() : 0;
    const int32_t result = io->ReadFrame(pixels, io->GetWidth(), io->GetHeight(),
                                         surface->GetPitch(), surface->GetDepth(), nullptr, alpha,
                                         alphaPitch);
    surface->UnlockBuffer(pixels);
    if (result != IMG_OK) return 0;
    uint32_t colour = 0;
    // The key changes only when the frame reports one; otherwise the earlier key stays.
    if (FilterKey(*io, colour)) surface->SetTransparentColor(colour);
    return 1;
}

namespace {

// Writes the surface as the next frame; `first` marks the first frame.
BOOL WriteSurfaceFrame(cSurface& surface, CImageIO& io, intptr_t value, intptr_t first) {
    // Writes with the surface's own size, depth and, when paletted, its palette passed as an
    // integer.
    PaletteBlock palette;
    const bool hasPalette = SurfacePalette(surface, palette);
    uint8_t* pixels = surface.LockBuffer();
    if (!pixels) return 0;
    const int32_t result = io.WriteFrame(
        pixels, surface.GetWidth(), surface.GetHeight(), surface.GetPitch(), surface.GetDepth(),
        reinterpret_cast<intptr_t>(hasPalette ? palette.get() : nullptr), 0, 0, value, first);
    surface.UnlockBuffer(pixels);
    return result == IMG_OK;
}

}  // namespace

// Opens an output file sized to the surface and of its depth, passing the four values through,
// then writes the surface as the first frame with v2 as that frame's value. On success the
// CImageIO stays open for WriteAnimationFrame; a failed first frame closes it.
BOOL CreateAnimation(intptr_t, const wchar_t* name, cSurface* surface, CImageIO* io, intptr_t v1,
                     intptr_t v2, intptr_t v3, intptr_t v4) {
    if (!io || !name || !surface || !surface->IsValid()) return 0;
    if (io->CreateOutputFile(name, surface->GetWidth(), surface->GetHeight(), surface->GetDepth(),
                             v1, v2, v3, v4, 0, 0) != IMG_OK)
        return 0;
    if (!WriteSurfaceFrame(*surface, *io, v2, 1)) {
        io->Close();
        return 0;
    }
    return 1;
}

BOOL CreateAnimation(intptr_t unused, const char* name, cSurface* surface, CImageIO* io,
                     intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4) {
    return WithWideName(name, [&](const wchar_t* w) {
        return CreateAnimation(unused, w, surface, io, v1, v2, v3, v4);
    });
}

// Later frames are written with the first-frame mark cleared; the surface's size and depth are
// expected to match the output file.
BOOL WriteAnimationFrame(intptr_t, cSurface* surface, CImageIO* io, intptr_t value) {
    if (!io || !surface || !surface->IsValid()) return 0;
    return WriteSurfaceFrame(*surface, *io, value, 0);
}

// Null is ignored.
void CloseAnimation(intptr_t, CImageIO* io) {
    if (io) io->Close();
}

// The same as CloseAnimation.
void EndAnimation(intptr_t unused, CImageIO* io) { CloseAnimation(unused, io); }
