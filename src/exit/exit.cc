// The end of the program, and the names of the operating-system error codes that end a run.
#include "exit/exit.h"

#include "platform/process.h"

std::FILE* message_stream = stdout;

void end_program(int status) { throw ProgramExit{status}; }

namespace {

struct ErrorName {
    USHORT code;
    const char* name;
};

constexpr ErrorName kErrorNames[] = {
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
};

// What each code of the search means, as a user reads it.
constexpr ErrorName kReasons[] = {
    {2, "no such file or directory"},
    {3, "no such file or directory"},
    {5, "permission denied"},
    {15, "no such drive"},
    {18, "no such file or directory"},
    {26, "not a disk that qv can read"},
    {31, "the file system did not answer"},
    {108, "the drive is locked"},
    {113, "too many open files"},
    {206, "the name is too long"},
};

}  // namespace

const char* os_error_reason(USHORT code) {
    for (const ErrorName& e : kReasons)
        if (e.code == code) return e.name;
    return nullptr;
}

bool files_missing(USHORT code) { return code == 2 || code == 3 || code == 18; }

std::string os_error_text(USHORT code) {
    for (const ErrorName& e : kErrorNames)
        if (e.code == code) return e.name;
    return "Undefined Error " + std::to_string(code);
}

void report_os_error(USHORT code) {
    // No line end of its own: a file or a pipe gets the name alone. On a
    // terminal the line is ended, so that the shell's prompt has one of its own.
    std::fputs(os_error_text(code).c_str(), message_stream);
    if (stream_is_terminal(message_stream)) std::fputc('\n', message_stream);
    end_program(1);
}
