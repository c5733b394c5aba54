/*
 * Holds the process-wide seam table, each operation starting as a no-op so callers may always
 * invoke it.
 */
#include "frame/app_seams.h"

#include "frame/app_record.h"
#include "frame/frame_record.h"

namespace quarls {

namespace {
void NoFrameWork(FrameRecord*) {}
void NoAppWork(AppRecord*) {}
}  // namespace

ApplicationSeams& AppSeams() {
    static ApplicationSeams seams{NoFrameWork, NoFrameWork, NoAppWork, NoAppWork, NoAppWork};
    return seams;
}

}  // namespace quarls
