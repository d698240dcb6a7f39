#pragma once
// The tests' view of the paging state, which the console alone keeps: read
// it, and start a page at a line count of the test's choice.

#include <cstdint>

#include "display/display.h"

struct ConsoleProbe {
    static std::uint16_t page_row(const Console& console) { return console.page_row_; }
    static std::uint16_t screen_rows(const Console& console) { return console.screen_rows_; }
    static void set_page_row(Console& console, std::uint16_t lines) { console.page_row_ = lines; }
    /// The mode query alone, as a listing's start makes it.
    static void query_screen_mode(Console& console) { console.query_screen_mode(); }
};
