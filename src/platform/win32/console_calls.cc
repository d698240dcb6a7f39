// The console calls on the console's own handles.
#include "platform/win32/console.h"

namespace {

// Forwards each call to the Win32 function on one of two stored handles, turning its BOOL into
// bool. The handles are not closed here, so they must stay open as long as the object is used.
class Win32ConsoleCalls : public ConsoleCalls {
public:
    Win32ConsoleCalls(HANDLE out, HANDLE in) : out_(out), in_(in) {}
    bool read_output(CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        // The origin {0, 0} pairs the first element of `cells` with the region's top left; Windows
        // writes the rectangle it really used back to *region.
        return ReadConsoleOutputW(out_, cells, size, {0, 0}, region);
    }
    bool write_output(const CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        return WriteConsoleOutputW(out_, cells, size, {0, 0}, region);
    }
    bool scroll(const SMALL_RECT& moved, COORD destination, const CHAR_INFO& fill) override {
        return ScrollConsoleScreenBufferW(out_, &moved, nullptr, destination, &fill);
    }
    bool set_window(const SMALL_RECT& window) override {
        return SetConsoleWindowInfo(out_, TRUE, &window);
    }
    bool set_cursor(COORD position) override { return SetConsoleCursorPosition(out_, position); }
    bool get_input_mode(DWORD* mode) override {
        // A keyboard that CreateFileW could not open arrives as INVALID_HANDLE_VALUE, and is told
        // apart here before any mode is asked for.
        return in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, mode);
    }
    bool set_input_mode(DWORD mode) override { return SetConsoleMode(in_, mode); }
    bool read_input(INPUT_RECORD* record) override {
        DWORD count = 0;
        // Success alone is not enough: *record is filled only when one record was counted.
        return ReadConsoleInputW(in_, record, 1, &count) && count == 1;
    }
    bool get_info(CONSOLE_SCREEN_BUFFER_INFO* info) override {
        return GetConsoleScreenBufferInfo(out_, info);
    }

private:
    HANDLE out_;
    HANDLE in_;
};

}  // namespace

ConsoleCalls* make_console_calls(HANDLE out, HANDLE in) { return new Win32ConsoleCalls(out, in); }
