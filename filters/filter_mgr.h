// The filter managers: each finds the plug-in modules of one kind in a
// folder, loads them, keeps one entry per module sorted by priority and
// creates filter objects from them. CImageFilterMgr handles "*.ift" image
// plug-ins, CSoundFilterMgr "*.sft" sound plug-ins.
//
// Binary interface: slot 0 is a single scalar-deleting destructor taking a
// flags word (no C++ virtual destructor), the slots keep the order below,
// members are thiscall on i686. Destroying a manager unloads nothing: owners
// call Free first, otherwise the modules stay loaded.
//
// Operations that take an index answer "", an empty list, null, 0 or -1 for
// an index outside 0 .. GetFilterCount() - 1.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "io/pointer_array.h"

class CInputFile;
struct FilterEntry;

class CFilterMgr {
public:
    CFilterMgr();
    ~CFilterMgr();

    virtual CFilterMgr* ScalarDeletingDestructor(uint32_t deleteFlags);  // 0
    // Frees a previous set, then loads every module of `folder` matching
    // `pattern` (a relative folder is taken from the current directory).
    virtual void Initialize(const wchar_t* folder, const wchar_t* pattern,
                            intptr_t userValue);                             // 1
    // The same with the names converted with the library's code page.
    virtual void Initialize(const char* folder, const char* pattern, intptr_t userValue);  // 2
    // Unloads every module and frees the entry list.
    virtual void Free();                                                     // 3
    // Destroys and frees the manager; nothing on null.
    virtual void Delete();                                                   // 4
    virtual int32_t GetFilterCount();                                        // 5
    virtual const char* GetFilterName(int32_t index);                        // 6
    virtual const char* GetFilterFileName(int32_t index);                    // 7
    virtual uint32_t GetFilterID(int32_t index);                             // 8
    // Index of the first entry with the identifier, -1 when none.
    virtual int32_t GetFilterIndex(uint32_t filterID);                       // 9
    // Null-terminated string lists, empty when the plug-in gives none.
    virtual const char* const* GetFilterExts(int32_t index);                 // 10
    virtual const char* const* GetFilterDependencies(int32_t index);         // 11
    // The plug-in's answer, 0 when it has no test; the stream is put back
    // where it was.
    virtual int32_t CanReadFile(int32_t index, CInputFile* input);           // 12
    // The first plug-in in list order that recognises the stream and makes
    // a filter; the stream is put back where it was.
    virtual void* CreateFilterForFile(CInputFile* input);                    // 13
    virtual void* CreateFilterByID(uint32_t filterID);                       // 14
    virtual void* CreateFilter(int32_t index);                               // 15
    // Unloads that module and removes its entry.
    virtual void RemoveFilter(int32_t index);                                // 16
    virtual const wchar_t* GetFilterNameW(int32_t index);                    // 17
    virtual const wchar_t* GetFilterFileNameW(int32_t index);                // 18
    virtual const wchar_t* const* GetFilterExtsW(int32_t index);             // 19
    virtual const wchar_t* const* GetFilterDependenciesW(int32_t index);     // 20

    // The answer of the index's image filter to CanReadImages or
    // CanReadAnimations (the filter is made and released for it); 0 when
    // it cannot be made.
    int32_t FilterReadsImages(int32_t index);
    int32_t FilterReadsAnimations(int32_t index);

    // Pointers to FilterEntry records in ascending priority; null before the
    // first Initialize and after Free.
    CEntryList* entries;

protected:
    FilterEntry* EntryAt(int32_t index) const;
};

class CImageFilterMgr : public CFilterMgr {
public:
    CImageFilterMgr();
    ~CImageFilterMgr();

    CFilterMgr* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    void Free() override;

    using CFilterMgr::Initialize;
    // Loads the "*.ift" modules of the folder, then brings "PNG ", "BMP "
    // and "JPEG" (those present) to the front in that order.
    void Initialize(const wchar_t* folder, intptr_t userValue);
    void Initialize(const char* folder, intptr_t userValue);

    // Whether loaded pictures with alpha get premultiplied colours (zero
    // after construction); the setter returns the previous value.
    int32_t SetAlphaOption(int32_t option);
    int32_t GetAlphaOption();

    int32_t alphaOption;
};

class CSoundAPI;
class CSoundFilter;

class CSoundFilterMgr : public CFilterMgr {
public:
    CSoundFilterMgr();
    ~CSoundFilterMgr();

    CFilterMgr* ScalarDeletingDestructor(uint32_t deleteFlags) override;
    void Free() override;

    using CFilterMgr::Initialize;
    // Loads the "*.sft" modules of the folder. The first manager initialised
    // in the process makes the sound output and becomes its source of
    // decoders; initialising a manager again reloads its plug-ins and keeps
    // the output.
    void Initialize(const wchar_t* folder, intptr_t userValue);
    void Initialize(const char* folder, intptr_t userValue);

    // The first plug-in, in list order, whose "CanReadFile" recognises the
    // stream and whose decoder opens it; its output format is its source
    // format. Plug-ins without "CanReadFile" are skipped, a decoder whose
    // Open fails is released, and the stream is put back where it started
    // before each plug-in is asked, so one that read and failed hides
    // nothing from the next. Null (the stream back at its start) when none
    // decodes it.
    CSoundFilter* CreateDecoder(CInputFile* input);
};

namespace quarls {

// The sound lock: one critical section for the whole process, guarding the
// initialised sound filter managers, the sound output and, in the sound
// layer, its managers, sounds, device and timer.
CRITICAL_SECTION* SoundLock();

// The sound output lives in the layer above; it installs these when the
// library loads, so the filter managers can make, end and re-source it.
struct SoundOutputSeam {
    CSoundAPI* (*create)(CSoundFilterMgr* decoderSource);
    // Stops every sound, kills the timer and deletes the output.
    void (*destroy)(CSoundAPI* output);
    // Hands the output to another decoder source; the sounds let go of the
    // decoders the departing one's plug-ins made, as those are unloaded next.
    void (*setDecoderSource)(CSoundAPI* output, CSoundFilterMgr* decoderSource);
};
void InstallSoundOutputSeam(const SoundOutputSeam& seam);

// The process's sound output: null before the first sound filter manager is
// initialised and after the last is freed. Read it under the sound lock.
CSoundAPI* CurrentSoundOutput();

// The library's unload (not the process's end): the sound output stops
// every sound, kills its timer and goes, while its code is still there.
void EndSoundOutput();

}  // namespace quarls

// Factories; null when memory is short. Destroy the managers with Delete.
CFilterMgr* NewFilterMgr();
CImageFilterMgr* NewImageFilterMgr();
CSoundFilterMgr* NewSoundFilterMgr();

#if defined(__i386__)
static_assert(offsetof(CFilterMgr, entries) == 4, "layout");
static_assert(sizeof(CFilterMgr) == 8, "layout");
static_assert(offsetof(CImageFilterMgr, alphaOption) == 8, "layout");
static_assert(sizeof(CImageFilterMgr) == 12, "layout");
static_assert(sizeof(CSoundFilterMgr) == 8, "layout");
#endif
