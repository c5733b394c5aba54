// The MIDI player behind the music channel: the system's MCI "sequencer"
// device, or a fake that the tests choose, which records the commands it
// is given and answers like a device whose music does not move. Results
// are MCI error codes (0: success).
#pragma once

#include <windows.h>

#include <cstdint>

namespace quarls {

class Sequencer {
public:
    // Opens `file` with the sequencer device type; the device id in *device.
    virtual uint32_t Open(const wchar_t* file, uint32_t* device) = 0;
    // Plays with notification to `window`; from `position` when fromGiven.
    virtual uint32_t Play(uint32_t device, HWND window, bool fromGiven, uint32_t position) = 0;
    virtual uint32_t Position(uint32_t device, uint32_t* position) = 0;
    virtual uint32_t Pause(uint32_t device) = 0;
    virtual uint32_t Close(uint32_t device) = 0;

protected:
    ~Sequencer() = default;
};

// The MCI commands, as the fake records them.
enum : uint32_t {
    kMciOpen = 0x803,
    kMciClose = 0x804,
    kMciPlay = 0x806,
    kMciPause = 0x809,
    kMciStatus = 0x814,
};
constexpr uint32_t kMciFileNotFound = 275;
constexpr uint32_t kMciInvalidDevice = 257;

// The fake sequencer. Its members that tests read are inline so that a test
// program reaches them through the pointer the library hands out.
class FakeSequencer final : public Sequencer {
public:
    struct Command {
        uint32_t command;
        uint32_t device;
        uint32_t flags;  // MCI flags the real device would be sent
        uint32_t from;   // the play's start position
        HWND window;
        wchar_t file[64];  // the opened file's name, cut to fit
    };
    static constexpr uint32_t kLogged = 64;

    uint32_t Open(const wchar_t* file, uint32_t* device) override;
    uint32_t Play(uint32_t device, HWND window, bool fromGiven, uint32_t position) override;
    uint32_t Position(uint32_t device, uint32_t* position) override;
    uint32_t Pause(uint32_t device) override;
    uint32_t Close(uint32_t device) override;

    // What the tests set and read.
    void Clear() { *this = FakeSequencer(); }
    uint32_t CommandCount() const { return count; }
    const Command& At(uint32_t i) const { return log[i % kLogged]; }
    const Command& Last() const { return At(count - 1); }

    // The device went away without the library closing it (as when the
    // system closes it): commands for it fail.
    void CloseBehind(uint32_t device) { open &= ~Bit(device); }
    bool IsOpen(uint32_t device) const { return (open & Bit(device)) != 0; }
    uint32_t OpenCount() const { return uint32_t(__builtin_popcountll(open)); }

    uint64_t open = 0;  // bit d: device d is open (ids 1..63)
    uint32_t nextDevice = 1;
    uint32_t position = 0;  // what a status query answers
    uint32_t failPlay = 0;  // a play's answer when nonzero
    uint32_t count = 0;
    Command log[kLogged] = {};

private:
    static uint64_t Bit(uint32_t device) { return device < 64 ? uint64_t(1) << device : 0; }
    void Record(uint32_t command, uint32_t device, uint32_t flags, uint32_t from, HWND window,
                const wchar_t* file);
};

// The sequencer the music channel uses now.
Sequencer& CurrentSequencer();

}  // namespace quarls

// Chooses the sequencer: 0 the system's MCI device, 1 the fake (cleared).
// Returns the previous choice. For the library's tests.
int32_t SetSequencerForTesting(int32_t kind);
// The fake sequencer, whichever is chosen.
quarls::FakeSequencer* GetFakeSequencerForTesting();
