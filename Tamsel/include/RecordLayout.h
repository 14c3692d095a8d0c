// Pins the byte layout of a record that crosses a process or a socket: a
// change of compiler or field type must fail the build, not the run.
#pragma once

#include <cstddef>

#define TAMSEL_AT(T, f, off) static_assert(offsetof(T, f) == (off), #T "::" #f)
