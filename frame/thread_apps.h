// The calling thread's list of applications, kept in one thread-local slot
// that the process allocates on the first application of any thread.
#pragma once

struct AppRecord;

namespace quarls {

// Appends an application to the calling thread's list, making the list (and
// the process's slot) when needed; false when either cannot be made.
bool AddThreadApplication(AppRecord* app);
// Removes an application; an emptied list is freed and the slot cleared.
void RemoveThreadApplication(AppRecord* app);

}  // namespace quarls
