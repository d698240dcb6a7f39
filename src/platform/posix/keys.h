#pragma once
// What the terminal sends the program, decided from the bytes alone: where a
// keystroke ends, the key it is, and the answer to the cursor-position query.
// The device reads the bytes and does the waiting; nothing here reads or waits.

#include <cstddef>
#include <string>

#include "platform/video.h"
#include "text/code_pages.h"

/// The most bytes one keystroke takes; no key sends more, so a longer
/// sequence is cut there.
constexpr std::size_t kMaxKeystroke = 32;

/// The length of the keystroke that `bytes` begin with: an escape sequence
/// (ESC [ ... final byte, ESC O and one byte), Alt with a key (ESC before it),
/// a UTF-8 character, a lone Esc or one byte; between 1 and kMaxKeystroke and
/// never more than `size`. 0 when `size` is 0, and when the bytes could still
/// go on into a longer keystroke and `more_may_follow`: the caller waits
/// briefly for the next byte, and when none comes asks again with it false.
std::size_t keystroke_length(const char* bytes, std::size_t size, bool more_may_follow);

/// The key of a keystroke (as keystroke_length cut it) as KbdCharIn reports it:
/// the character in `page`, or for a key with no character 0 (function
/// keys) or 0xE0 (cursor keys) with the PC's scan code; 0 and 0 for any other
/// sequence and for Alt with a key.
KBDKEYINFO key_info(const std::string& keystroke, const CodePage& page);

/// The terminal's answer to the position query, ESC [ row ; column R, with
/// one to five digits in each number.
struct CursorReport {
    /// Greater than 0: a whole report of that many bytes; 0: none; -1: the
    /// bytes end before it can be told.
    int length = 0;
    int row = 0;  // as sent: from 1, though a terminal may send 0
    int column = 0;
};

/// The report that `bytes` begin with.
CursorReport read_cursor_report(const char* bytes, std::size_t size);

/// The first whole report in `bytes`, beginning at *at; one of length 0 when
/// there is none yet (the last bytes may be the start of one).
CursorReport find_cursor_report(const char* bytes, std::size_t size, std::size_t* at);

/// Where the last bytes begin what may still become a report (an ESC and
/// what follows it, so far as a report goes); `size` when they do not.
std::size_t begun_report_at(const char* bytes, std::size_t size);
