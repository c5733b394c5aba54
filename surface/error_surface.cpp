/*
 * Hands out the process's single error surface, shared by unattached handles.
 */
#include "surface/error_surface.h"

#include "surface/library_globals.h"

cSurfaceImplementation* ErrorSurface() { return &quarls::g_errorSurface; }
