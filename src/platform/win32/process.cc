// The process around the program on Windows.
#include "platform/process.h"

#include <string>

#include "platform/win32/windows_api.h"

// Nothing to guard: the console and the files are reached through handles
// of their own, never through a free descriptor number, and a standard
// output that the process was started without fails its writes already.
void guard_standard_streams() {}

// The C runtime's argv holds the arguments in the ANSI code page, which has
// lost what it lacks; the wide command line has them all.
char** program_arguments(int* argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide || count < 1) return argv;
    // Kept for the rest of the run, as argv is.
    char** args = new char*[count + 1];
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        args[i] = new char[size > 0 ? size : 1]();
        if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, args[i], size, nullptr, nullptr);
    }
    args[count] = nullptr;
    LocalFree(wide);
    *argc = count;
    return args;
}
