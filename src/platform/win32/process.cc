// The process around the program on Windows.
#include "platform/process.h"

#include <io.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"
#include "text/command_words.h"

// Nothing to guard: the console and the files are reached through handles
// of their own, never through a free descriptor number, and a standard
// output that the process was started without fails its writes already.
void guard_standard_streams() {}

// Windows has no man: the release's zip holds the manual as a web page.
const char* manual_hint() { return "qv.html, beside qv.exe"; }

// A console answers GetConsoleMode; a file, a pipe and NUL (which _isatty
// takes for a terminal) do not.
bool stream_is_terminal(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd < 0) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool streams_share_a_file(std::FILE* a, std::FILE* b) {
    const int fa = _fileno(a), fb = _fileno(b);
    if (fa < 0 || fb < 0) return false;
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fa)), &ia) ||
        !GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fb)), &ib))
        return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

namespace {

// An argument as Windows reads a path: trailing spaces are dropped, and so
// are trailing dots of a name, as Windows drops them ("readme.txt " and
// "readme.txt." name readme.txt); a pattern keeps its dots ("*." is DOS for
// the names without an extension), and "." and ".." stay what they are.
// A "\\?\" path is taken as written, as Windows takes it: its dots and
// spaces are the name's own.
std::wstring as_windows_reads_it(std::wstring arg) {
    if (arg.compare(0, 4, L"\\\\?\\") == 0) return arg;
    const std::size_t start = arg.find_last_of(L"\\/:") + 1;  // npos + 1 is 0
    const bool pattern = arg.find_first_of(L"*?", start) != std::wstring::npos;
    const bool only_dots = arg.find_first_not_of(L". ", start) == std::wstring::npos;
    std::size_t end = arg.size();
    while (end > start &&
           (arg[end - 1] == L' ' || (arg[end - 1] == L'.' && !pattern && !only_dots)))
        --end;
    arg.resize(end);
    return arg;
}

}  // namespace

// The C runtime's argv holds the arguments in the ANSI code page, which has
// lost what it lacks, and splits them by its own rule, where "C:\dir\"
// escapes its closing quote; the wide command line has them all, split as
// cmd's own commands split theirs.
char** program_arguments(int* argc, char** argv) {
    const std::vector<std::wstring> words = split_command_line(GetCommandLineW());
    if (words.empty()) return argv;
    // Kept for the rest of the run, as argv is.
    char** args = new char*[words.size() + 1];
    for (std::size_t i = 0; i < words.size(); ++i) {
        // As real text, so that even a lone half of a pair reaches its name.
        const std::wstring read = i == 0 ? words[i] : as_windows_reads_it(words[i]);
        const std::string arg = wide_to_real(read.data(), read.size());
        args[i] = new char[arg.size() + 1];
        std::memcpy(args[i], arg.c_str(), arg.size() + 1);
    }
    args[words.size()] = nullptr;
    *argc = static_cast<int>(words.size());
    return args;
}

// The system's message, in the user's language, without its line end.
const char* system_error_text(int code) {
    static char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    if (length == 0)
        std::snprintf(text, sizeof text, "error %d", code);
    else
        text[length] = '\0';
    return text;
}
