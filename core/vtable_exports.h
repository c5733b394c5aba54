// Exported virtual tables point at slot 0, the way callers built with the
// platform's own compiler address a class's table; GCC's table symbol starts
// two pointers earlier (offset to top, type information).
#pragma once

#define QUARLS_VT_STR2(x) #x
#define QUARLS_VT_STR(x) QUARLS_VT_STR2(x)
#define QUARLS_VT_SYM(name) QUARLS_VT_STR(__USER_LABEL_PREFIX__) #name

// Defines the global data symbol `alias` at the first slot of `gccVtable`.
#define QUARLS_EXPORT_VTABLE(alias, gccVtable)                                        \
    asm(".globl " QUARLS_VT_SYM(alias) "\n"                                          \
        ".set " QUARLS_VT_SYM(alias) ", " QUARLS_VT_SYM(gccVtable) " + 2 * " QUARLS_VT_STR( \
            __SIZEOF_POINTER__) "\n")
