/*
 * Implements the Sequencer interface twice: over the system's MCI sequencer device, and as a fake
 * that logs every command and tracks open device ids in a 64-bit set. CurrentSequencer picks one
 * from a process-wide choice that SetSequencerForTesting sets. The choice is read on every call,
 * so a switch takes effect at the music channel's next command. Each implementation is a
 * function-local static, created on first use.
 */
#include "channels/sequencer.h"

#include <mmsystem.h>

#include <cwchar>
#include <string>

#include "core/text_settings.h"

namespace quarls {

namespace {

// Opens through the wide command, or, where the system has no wide
// functions, the ANSI one with the name in the library's code page.
uint32_t OpenSequencer(const wchar_t* file, uint32_t* device) {
    constexpr DWORD kFlags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT;
    if (UsesWideApi()) {
        MCI_OPEN_PARMSW open{};
        open.lpstrDeviceType = L"sequencer";
        open.lpstrElementName = file;
        const MCIERROR error = mciSendCommandW(0, MCI_OPEN, kFlags, DWORD_PTR(&open));
        if (error == 0) *device = open.wDeviceID;
        return uint32_t(error);
    }
    // The first call measures the converted name with its terminator and the second fills it. A
    // name that cannot be converted reports file not found.
    const UINT codePage = LibraryCodePage();
    const int bytes = WideCharToMultiByte(codePage, 0, file, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return kMciFileNotFound;
    std::string name(size_t(bytes), '\0');
    WideCharToMultiByte(codePage, 0, file, -1, &name[0], bytes, nullptr, nullptr);
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = name.c_str();
    const MCIERROR error = mciSendCommandA(0, MCI_OPEN, kFlags, DWORD_PTR(&open));
    if (error == 0) *device = open.wDeviceID;
    return uint32_t(error);
}

// The system's sequencer through MCI; the commands after the open carry no
// text.
class MciSequencer final : public Sequencer {
public:
    uint32_t Open(const wchar_t* file, uint32_t* device) override {
        return OpenSequencer(file, device);
    }
    uint32_t Play(uint32_t device, HWND window, bool fromGiven, uint32_t position) override {
        MCI_PLAY_PARMS play{};
        // MCI_NOTIFY makes MCI post its notification to this window when the play ends.
        play.dwCallback = DWORD_PTR(window);
        // dwFrom is read only with MCI_FROM. Without fromGiven, play continues from the current
        // position.
        play.dwFrom = position;
        const DWORD flags = MCI_NOTIFY | (fromGiven ? MCI_FROM : 0);
        return uint32_t(mciSendCommandW(device, MCI_PLAY, flags, DWORD_PTR(&play)));
    }
    uint32_t Position(uint32_t device, uint32_t* position) override {
        MCI_STATUS_PARMS status{};
        status.dwItem = MCI_STATUS_POSITION;
        const MCIERROR error =
            mciSendCommandW(device, MCI_STATUS, MCI_STATUS_ITEM, DWORD_PTR(&status));
        // The position is in the device's current time format, which ResumeMusic passes back
        // unchanged as the start.
        if (error == 0) *position = uint32_t(status.dwReturn);
        return uint32_t(error);
    }
    uint32_t Pause(uint32_t device) override {
        MCI_GENERIC_PARMS generic{};
        return uint32_t(mciSendCommandW(device, MCI_PAUSE, 0, DWORD_PTR(&generic)));
    }
    uint32_t Close(uint32_t device) override {
        MCI_GENERIC_PARMS generic{};
        return uint32_t(mciSendCommandW(device, MCI_CLOSE, 0, DWORD_PTR(&generic)));
    }
};

MciSequencer& Mci() {
    static MciSequencer mci;
    return mci;
}

FakeSequencer& Fake() {
    static FakeSequencer fake;
    return fake;
}

int32_t& Choice() {
    static int32_t choice = 0;
    return choice;
}

}  // namespace

// The log is a ring of kLogged entries: the 65th command overwrites the first, while count keeps
// the full total for At and Last. The entry is zeroed first, and the name copy stops one unit
// short, so the name stays terminated.
void FakeSequencer::Record(uint32_t command, uint32_t device, uint32_t flags, uint32_t from,
                           HWND window, const wchar_t* file) {
    Command& c = log[count++ % kLogged];
    c = Command{command, device, flags, from, window, {}};
    if (file) wcsncpy(c.file, file, sizeof c.file / sizeof c.file[0] - 1);
}

uint32_t FakeSequencer::Open(const wchar_t* file, uint32_t* device) {
    // Every call is logged first, including those that then fail.
    Record(kMciOpen, 0, 0x2200, 0, nullptr, file);
    if (!file || GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) return kMciFileNotFound;
    *device = nextDevice;
    // Ids cycle from 1 to 63: after 63 comes 63 % 63 + 1 = 1.
    nextDevice = nextDevice % 63 + 1;
    open |= Bit(*device);
    // The fake has a single position shared by all devices, reset on each open.
    position = 0;
    return 0;
}

uint32_t FakeSequencer::Play(uint32_t device, HWND window, bool fromGiven, uint32_t from) {
    // The recorded flags differ only in whether a start position was given.
    Record(kMciPlay, device, fromGiven ? 0x5 : 0x1, fromGiven ? from : 0, window, nullptr);
    if (!IsOpen(device)) return kMciInvalidDevice;
    // A test sets failPlay to make every play on an open device fail with that code.
    if (failPlay) return failPlay;
    // Without a start the position stays put, as the fake's music never moves.
    if (fromGiven) position = from;
    return 0;
}

uint32_t FakeSequencer::Position(uint32_t device, uint32_t* out) {
    Record(kMciStatus, device, 0x100, 0, nullptr, nullptr);
    if (!IsOpen(device)) return kMciInvalidDevice;
    *out = position;
    return 0;
}

uint32_t FakeSequencer::Pause(uint32_t device) {
    Record(kMciPause, device, 0, 0, nullptr, nullptr);
    return IsOpen(device) ? 0 : kMciInvalidDevice;
}

uint32_t FakeSequencer::Close(uint32_t device) {
    Record(kMciClose, device, 0, 0, nullptr, nullptr);
    const bool wasOpen = IsOpen(device);
    // Closing an id that is not open is still logged and reports invalid device.
    open &= ~Bit(device);
    return wasOpen ? 0 : kMciInvalidDevice;
}

Sequencer& CurrentSequencer() {
    if (Choice() == 1) return Fake();
    return Mci();
}

}  // namespace quarls

int32_t SetSequencerForTesting(int32_t kind) {
    const int32_t previous = quarls::Choice();
    // Any kind other than 1 selects MCI. Choosing the fake also clears its log, open set and
    // settings.
    quarls::Choice() = kind == 1 ? 1 : 0;
    if (kind == 1) quarls::Fake().Clear();
    return previous;
}

quarls::FakeSequencer* GetFakeSequencerForTesting() { return &quarls::Fake(); }
