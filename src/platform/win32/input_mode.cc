#include "platform/win32/input_mode.h"

namespace {

// The keys a pause reads as they come: no line editing, no echo, no mouse
// or window events, no escape sequences for keys; Ctrl-C ends the program.
constexpr DWORD kReadModeOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

// The input mode as found while a pause has it changed, for the control
// handler, which runs on a thread of its own while the pause waits.
HANDLE handled_input = INVALID_HANDLE_VALUE;
HANDLE handled_output = INVALID_HANDLE_VALUE;
DWORD found_input_mode = 0;
volatile LONG input_mode_changed = 0;

// The shell's prompt on a line of its own: where the console's cursor, as
// last sent, stands after text (the pause's prompt), a line end there.
void end_open_line() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (handled_output == INVALID_HANDLE_VALUE ||
        !GetConsoleScreenBufferInfo(handled_output, &info) || info.dwCursorPosition.X == 0)
        return;
    // Written as text, so that the console scrolls at the buffer's foot and
    // the window follows the cursor; without processed output it would be
    // two characters.
    DWORD mode = 0;
    const bool processed =
        GetConsoleMode(handled_output, &mode) && (mode & ENABLE_PROCESSED_OUTPUT);
    if (!processed) SetConsoleMode(handled_output, mode | ENABLE_PROCESSED_OUTPUT);
    DWORD written = 0;
    WriteConsoleW(handled_output, L"\r\n", 2, &written, nullptr);
    if (!processed) SetConsoleMode(handled_output, mode);
}

// Ctrl-C, Ctrl-Break, a closed window, a logoff or a shutdown: the mode
// back first. Ctrl-C and Ctrl-Break then end an open line and the program,
// as Windows' own handler does, with STATUS_CONTROL_C_EXIT for the shell
// (wine's would give 0); the other events go on to the system, which ends
// the process.
BOOL WINAPI on_control_event(DWORD event) {
    if (InterlockedExchange(&input_mode_changed, 0) && handled_input != INVALID_HANDLE_VALUE)
        SetConsoleMode(handled_input, found_input_mode);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        end_open_line();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
    return FALSE;
}

}  // namespace

void restore_console_on_control_events(HANDLE input, HANDLE output) {
    handled_input = input;
    handled_output = output;
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

bool ReadMode::enter() {
    DWORD mode = 0;
    if (!calls_->get_input_mode(&mode)) return false;
    const DWORD wanted = (mode & ~kReadModeOff) | ENABLE_PROCESSED_INPUT;
    if (wanted != mode) {
        found_input_mode = mode;
        InterlockedExchange(&input_mode_changed, 1);
        calls_->set_input_mode(wanted);
    }
    return true;
}

bool ReadMode::leave() {
    if (!InterlockedExchange(&input_mode_changed, 0)) return true;
    return calls_->set_input_mode(found_input_mode);
}
