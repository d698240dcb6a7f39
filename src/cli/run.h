#pragma once
// The run of the program: the screen and the console that qv_main makes
// and hands down, and the run sequence on them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "platform/filesys.h"
#include "platform/memory_screen.h"
#include "platform/plain_text.h"
#include "platform/video.h"

/// The screen of a run of the program: the platform's console, opened when
/// it is first used, or where there is none plain text on standard output.
class NativeScreen : public VideoDevice {
public:
    /// With the colours that the command line asked for, showing `page`
    /// (`page_asked`: chosen by the option or the variable); plain text is
    /// laid out for `plain_columns`.
    NativeScreen(ColorWhen colors, const CodePage& page, bool page_asked, USHORT plain_columns)
        : colors_(colors), page_(page), page_asked_(page_asked), plain_columns_(plain_columns) {}

    bool get_mode(USHORT* columns, USHORT* rows) override {
        return device().get_mode(columns, rows);
    }
    void get_cursor(USHORT* row, USHORT* column) override { device().get_cursor(row, column); }
    void set_cursor(USHORT row, USHORT column) override { device().set_cursor(row, column); }
    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        device().write_cells(row, column, text, length, attr);
    }
    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        device().scroll_up(top, left, bottom, right, lines, fill_char, fill_attr);
    }
    bool read_key(KBDKEYINFO* key) override { return device().read_key(key); }
    void expect_rows(std::size_t rows) override { device().expect_rows(rows); }
    bool endless() const override { return device_ && device_->endless(); }
    bool takes_lines() const override { return device_ && device_->takes_lines(); }
    void write_line(const char* chars, const BYTE* attrs, std::size_t length) override {
        device().write_line(chars, attrs, length);
    }
    // A screen never used has nothing to send and nothing to leave as found.
    void flush() override {
        if (device_) device_->flush();
    }
    DeviceEnd finish() override { return device_ ? device_->finish() : DeviceEnd{}; }

private:
    VideoDevice& device() { return device_ ? *device_ : open(); }
    VideoDevice& open();

    ColorWhen colors_;
    const CodePage& page_;
    bool page_asked_;
    USHORT plain_columns_;
    VideoDevice* device_ = nullptr;     // the console (it lives for the rest of the run), or plain_
    std::unique_ptr<PlainText> plain_;  // where there is no console
};

/// What a run of the program works with, made by qv_main and handed down:
/// the screen, the console that paints on it, the file system, and the
/// options, read once from the command line.
struct RunState {
    RunState(VideoDevice& run_screen, FileSystem& run_files)
        : screen(run_screen), files(run_files), console(run_screen) {}
    VideoDevice& screen;
    FileSystem& files;
    Console console;
    RunOptions options;
    // A listing met more entries than the limit in force (this one): the
    // end of the run says how to lift it. 0: none did.
    std::uint32_t limit_hint = 0;
    // Why the listing failed, for standard error after its message ("qv:
    // ARGUMENT: REASON\n"); empty where it did not.
    std::string reason;
    // The error before the hint or the reason went to standard output with no line end.
    bool hint_follows_message = false;
    // A failure of the run's own (out of memory) was said on standard error.
    bool failure_reported = false;
};

/// Lists several filespec arguments (as given, UTF-8) as run.options ask:
/// the names and patterns of one directory gathered into one listing, then
/// each directory named; an argument that names nothing is said in a line
/// of the listing. The run's status: 1 where any argument failed, else 0.
int list_several(RunState& run, const std::vector<std::string>& arguments);

/// The run sequence on `run` as `line` asks, from the command line's
/// actions to the end of the program, which finishes the screen. Returns
/// the exit status.
int run_program(RunState& run, const CommandLine& line);

/// The same for the arguments after argv[0], read with the environment's
/// values on the platform of run.files.
int run_program(RunState& run, int argc, char** argv);

/// The width of plain text: `columns` (the value of COLUMNS, or null) where
/// it is a number from 1 to 65535, else 80, as GNU ls reads it.
USHORT plain_text_columns(const char* columns);

/// The environment's values that the command line reads, on a platform
/// where paths are written from '/' on or not.
Environment native_environment(bool slash_starts_paths);
