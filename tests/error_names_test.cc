// The names of the operating-system error codes that end a run.
#include <gtest/gtest.h>

#include "exit/exit.h"
#include "support.h"

namespace {

// Passes each code of a table to report_os_error and checks both the exit status and the exact
// text of the message.
TEST(ErrorNames, EachCodeIsWrittenAloneAndEndsWithStatusOne) {
    // Codes with no name expect their number in decimal, as 15 gives "Undefined Error 15"; 65535
    // is the largest a USHORT holds.
    struct Case {
        USHORT code;
        const char* text;
    } cases[] = {
        {2, "ERROR_FILE_NOT_FOUND"},
        {3, "ERROR_PATH_NOT_FOUND"},
        {5, "ERROR_ACCESS_DENIED"},
        {6, "ERROR_INVALID_HANDLE"},
        {16, "ERROR_CURRENT_DIRECTORY"},
        {18, "ERROR_NO_MORE_FILES"},
        {26, "ERROR_NOT_DOS_DISK"},
        {87, "ERROR_INVALID_PARAMETER"},
        {108, "ERROR_DRIVE_LOCKED"},
        {111, "ERROR_BUFFER_OVERFLOW"},
        {113, "ERROR_NO_MORE_SEARCH_HANDLES"},
        {275, "ERROR_EAS_DIDNT_FIT"},
        {15, "Undefined Error 15"},
        {1000, "Undefined Error 1000"},
        {1, "Undefined Error 1"},
        {65535, "Undefined Error 65535"},
    };
    for (const Case& c : cases) {
        // Made anew for each code, so that the text compared is this code's alone.
        CapturedMessages messages;
        EXPECT_EQ(1, exit_status_of([&] { report_os_error(c.code); })) << c.code;
        EXPECT_EQ(c.text, messages.text()) << c.code;  // no line end
    }
}

}  // namespace
