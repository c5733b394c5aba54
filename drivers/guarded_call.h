// Calls into foreign code (driver modules being freed) that may fault.
#pragma once

namespace quarls {

// Runs fn(argument). Returns true when it returned normally, false when an
// exception (an access violation, a C++ exception, anything raised) left it
// unhandled; the exception is then swallowed and the frames below unwound.
bool CallGuarded(void (*fn)(void*), void* argument);

}  // namespace quarls
