#pragma once
// The Windows console as the screen and keyboard.

#include <memory>

#include "platform/video.h"
#include "platform/win32/windows_api.h"
#include "text/code_pages.h"

/// The console calls the device makes, so that a test can play the console.
class ConsoleCalls {
public:
    virtual ~ConsoleCalls() = default;
    /// ReadConsoleOutputW: the cells of `region` into `cells` of `size`.
    virtual bool read_output(CHAR_INFO* cells, COORD size, SMALL_RECT* region) = 0;
    /// WriteConsoleOutputW: `cells` of `size` into `region`.
    virtual bool write_output(const CHAR_INFO* cells, COORD size, SMALL_RECT* region) = 0;
    /// ScrollConsoleScreenBufferW with no clipping.
    virtual bool scroll(const SMALL_RECT& moved, COORD destination, const CHAR_INFO& fill) = 0;
    /// SetConsoleWindowInfo, absolute.
    virtual bool set_window(const SMALL_RECT& window) = 0;
    /// SetConsoleCursorPosition.
    virtual bool set_cursor(COORD position) = 0;
    /// The input mode of the keyboard; false when there is no keyboard.
    virtual bool get_input_mode(DWORD* mode) = 0;
    /// SetConsoleMode on the keyboard.
    virtual bool set_input_mode(DWORD mode) = 0;
    /// ReadConsoleInputW of one record, waiting; false when the read failed.
    virtual bool read_input(INPUT_RECORD* record) = 0;
    /// GetConsoleScreenBufferInfo: the buffer, its window and the cursor now.
    virtual bool get_info(CONSOLE_SCREEN_BUFFER_INFO* info) = 0;
};

/// The calls on the console's screen buffer `out` and keyboard `in`; they
/// live for the rest of the run.
ConsoleCalls* make_console_calls(HANDLE out, HANDLE in);

/// A device on the console that `calls` reach (not owned), whose screen
/// buffer `info` describes: the screen is its window, its cells the glyphs
/// of `page`, its keys read in `page`. With `colors` false, every cell gets
/// the console's own attribute (info.wAttributes).
std::unique_ptr<VideoDevice> make_console_device(ConsoleCalls* calls,
                                                 const CONSOLE_SCREEN_BUFFER_INFO& info,
                                                 const CodePage& page, bool colors = true);

/// The console that standard output writes to, as a VideoDevice: its window
/// is the screen, and the keyboard is read through CONIN$ whatever standard
/// input is. nullptr when standard output is no console (redirected, or none
/// attached). From then on Ctrl-C, Ctrl-Break and a closed window leave the
/// console's input mode as it was found, and Ctrl-C and Ctrl-Break the
/// shell's prompt on a line of its own. With `colors` false, the cells keep
/// the console's own colours; the cells and keys are in `page`.
VideoDevice* open_console_device(bool colors, const CodePage& page);
