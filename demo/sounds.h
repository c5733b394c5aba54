// The demo's sounds: the project's sound plug-ins found beside the program,
// a sound manager for the frame window, a short WAV made in memory played
// whole, and the Ogg tone streamed in a counted loop while the sprites move.
#pragma once

#include <windows.h>

class CSoundFilterMgr;
class CSoundManager;
class CSound;

namespace demo {

class DemoSounds {
public:
    // Starts the decoders and the sound output, makes the manager for the
    // window and loads both sounds; reports each step.
    explicit DemoSounds(HWND window);
    ~DemoSounds();
    DemoSounds(const DemoSounds&) = delete;
    DemoSounds& operator=(const DemoSounds&) = delete;

    // The Ogg tone, looped three times (so it streams).
    void StartMusic();
    // The WAV blip, from its start.
    void Blip();
    // Reports what played; the number of failed steps so far.
    int Report();

private:
    void Step(const char* what, bool ok);

    CSoundFilterMgr* decoders_ = nullptr;
    CSoundManager* manager_ = nullptr;
    CSound* blip_ = nullptr;
    CSound* tone_ = nullptr;
    bool device_ = false;
    int blips_ = 0, blipsPlayed_ = 0;
    int failed_ = 0;
};

}  // namespace demo
