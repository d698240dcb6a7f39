#pragma once
// What the test program has allocated: the global operator new of the
// tests counts the bytes each call asks for.

#include <cstddef>

/// The bytes operator new was asked for since the program started.
std::size_t bytes_allocated();
