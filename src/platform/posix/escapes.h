#pragma once
// Every escape sequence the program sends the terminal (ECMA-48), for the
// output and for the signal handlers that give the terminal back. The
// colours (SGR, kResetColor among them) are in platform/sgr.h, which the
// plain text shares.

#include "platform/sgr.h"

inline constexpr char kEraseScreen[] = "\x1b[2J";  // ED 2: every cell blank, the cursor stays
inline constexpr char kAskPosition[] = "\x1b[6n";  // DSR 6: answered by ESC [ row ; column R
inline constexpr char kNextLine[] = "\r\n";  // column 0 of the next row; scrolls on the bottom row
inline constexpr char kEraseLine[] = "\x1b[2K";  // EL 2: the cursor's row blank, the cursor stays
// CUP, the cursor to a row and column counted from 1, is formatted where it is sent.
