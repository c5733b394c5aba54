#include "surface/library_globals.h"

namespace quarls {

// Order matters: handles point at the error surface from their construction.
cErrorSurface g_errorSurface;
PrototypeRegistry g_prototypes;

}  // namespace quarls
