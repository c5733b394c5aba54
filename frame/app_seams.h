// What applications and frames hand to subsystems that stand above them
// (sprites, collision masks, sound, the display-driver image code): each of
// those installs its operation here when it starts, so that destroying an
// application or a frame reaches it without this layer including it. Until
// one is installed, its default does nothing.
#pragma once

struct AppRecord;
struct FrameRecord;

namespace quarls {

struct ApplicationSeams {
    // Every sprite of a frame deleted (its pool stays for the caller).
    void (*deleteFrameSprites)(FrameRecord* frame);
    // The storage of a frame's background collision mask freed.
    void (*freeBackgroundMask)(FrameRecord* frame);
    // The music and every sound of an application stopped and released.
    void (*stopApplicationSounds)(AppRecord* app);
    // The eight display-driver objects: their resources let go, and the
    // objects themselves released.
    void (*releaseDriverObjectResources)(AppRecord* app);
    void (*releaseDriverObjects)(AppRecord* app);
};

// The installed operations (never null).
ApplicationSeams& AppSeams();

}  // namespace quarls
