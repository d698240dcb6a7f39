// The Windows console as the screen and keyboard: the device that the video
// and keyboard services call, over the copy of the window's cells, the
// keystrokes of the input records and the input mode of a pause.
#include "platform/win32/console.h"

#include "platform/win32/console_keys.h"
#include "platform/win32/input_mode.h"
#include "platform/win32/screen_copy.h"

namespace {

class ConsoleDevice : public VideoDevice {
public:
    ConsoleDevice(ConsoleCalls* calls, const CONSOLE_SCREEN_BUFFER_INFO& info, const CodePage& page,
                  bool colors)
        : screen_(calls, info, page),
          keys_(calls, page),
          read_mode_(calls),
          own_colors_(colors ? -1 : info.wAttributes & 0xFF) {}

    bool get_mode(USHORT* columns, USHORT* rows) override {
        *columns = screen_.columns();
        *rows = screen_.rows();
        return true;
    }

    void get_cursor(USHORT* row, USHORT* column) override {
        *row = screen_.cursor_row();
        *column = screen_.cursor_column();
    }

    void set_cursor(USHORT row, USHORT column) override {
        if (row >= screen_.rows() || column >= screen_.columns()) return;
        screen_.set_cursor(row, column);
        used_ = true;
    }

    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        screen_.write(row, column, text, length, shown(attr));
        used_ = true;
    }

    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        if (lines == 0 ||
            !clip_scroll(top, left, &bottom, &right, screen_.columns(), screen_.rows()))
            return;
        screen_.scroll_up(top, left, bottom, right, lines, fill_char, shown(fill_attr));
        used_ = true;
    }

    bool read_key(KBDKEYINFO* key) override {
        screen_.send();
        if (keys_.holds_repeat()) return keys_.read(key);
        if (!read_mode_.enter()) return false;  // no keyboard
        const bool ok = keys_.read(key);
        read_mode_.leave();
        // The window may have another size now: the pages that follow fit it.
        screen_.follow_window();
        return ok;
    }

    void flush() override {
        screen_.send();
        // Standard output may write on the console next, and move it.
        screen_.let_go();
        used_ = false;
    }

    DeviceEnd finish() override {
        // The shell's prompt starts on a line of its own.
        if (used_ && screen_.cursor_column() > 0) screen_.next_line();
        screen_.send();
        DeviceEnd end;
        if (!read_mode_.leave()) {
            end.failure = DeviceEnd::Failure::restore;
            end.error = static_cast<int>(GetLastError());
        }
        return end;
    }

private:
    // Without colours, every cell in the console's own, as it was found.
    BYTE shown(BYTE attr) const { return own_colors_ < 0 ? attr : static_cast<BYTE>(own_colors_); }

    ScreenCopy screen_;
    ConsoleKeys keys_;
    ReadMode read_mode_;
    bool used_ = false;  // painted on since the last flush
    int own_colors_;     // the console's attribute where no colour is shown, else -1
};

}  // namespace

std::unique_ptr<VideoDevice> make_console_device(ConsoleCalls* calls,
                                                 const CONSOLE_SCREEN_BUFFER_INFO& info,
                                                 const CodePage& page, bool colors) {
    return std::make_unique<ConsoleDevice>(calls, info, page, colors);
}

VideoDevice* open_console_device(bool colors, const CodePage& page) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode) ||
        !GetConsoleScreenBufferInfo(out, &info) || info.srWindow.Right < info.srWindow.Left ||
        info.srWindow.Bottom < info.srWindow.Top)
        return nullptr;
    // The keyboard, also when standard input is redirected.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    restore_console_on_control_events(in, out);
    // Live, with their handles, for the rest of the run.
    return new ConsoleDevice(make_console_calls(out, in), info, page, colors);
}
