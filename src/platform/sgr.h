#pragma once
// The SGR escape sequences that colour text on an ANSI terminal, from the
// PC's cell attributes: what the terminal and the coloured plain text share.

#include <cstddef>

#include "platform/os2types.h"

/// The longest sequence color_change writes, its terminating zero included.
constexpr std::size_t kColorChangeCapacity = 24;

/// SGR 0: the terminal's own colours again.
inline constexpr char kResetColor[] = "\x1b[0m";

/// Writes to `out` (kColorChangeCapacity bytes) the sequence that takes the
/// terminal from the attribute `from` (or, where it is negative, from its
/// own colours) to `to`: foreground and background, only what changes;
/// all of it, after a reset, from its own colours. Returns its length.
std::size_t color_change(char* out, int from, BYTE to);
