// The demo's sounds: the project's sound plug-ins found beside the program,
// a sound manager for the frame window, a short WAV made in memory kept in
// the application's sound table and played on a free channel at every
// bounce, the Ogg tone streamed in a counted loop while the sprites move, and
// a MIDI tune looping through the system's sequencer.
#pragma once

#include <windows.h>

#include <string>

class CSoundFilterMgr;
class CSoundManager;
class CSound;
struct AppRecord;

namespace demo {

class DemoSounds {
public:
    // Starts the decoders and the sound output, makes the manager for the
    // window and loads both sounds; reports each step.
    DemoSounds(AppRecord* app, HWND window);
    ~DemoSounds();
    DemoSounds(const DemoSounds&) = delete;
    DemoSounds& operator=(const DemoSounds&) = delete;

    // The Ogg tone, looped three times (so it streams), and the MIDI tune
    // looping on the sequencer.
    void StartMusic();
    // The WAV blip on a free channel.
    void Blip();
    // Reports what played; the number of failed steps so far.
    int Report();

private:
    void Step(const char* what, bool ok);

    AppRecord* app_;
    HWND window_;
    CSoundFilterMgr* decoders_ = nullptr;
    CSoundManager* manager_ = nullptr;
    int32_t blip_ = 0;  // the sound table's handle
    std::wstring tune_;  // the MIDI file written for the sequencer
    HWND musicWindow_ = nullptr;  // receives the sequencer's end notifications
    uint32_t musicResult_ = 0xFFFFFFFF;
    CSound* tone_ = nullptr;
    bool device_ = false;
    int blips_ = 0, blipsPlayed_ = 0;
    int failed_ = 0;
};

}  // namespace demo
