/*
 * Routes the video and keyboard calls to one current device: the installed one if there is one,
 * else a device chosen on first use and kept in `chosen`. Colours have to be asked for before that
 * first use, since the choice is not made again.
 */
#include "platform/video.h"

#include <cerrno>
#include <cstdio>

#include "platform/memory/screen.h"
#include "platform/native.h"

namespace {

VideoDevice* installed = nullptr;
VideoDevice* chosen = nullptr;
ColorWhen colors_asked = ColorWhen::unasked;

}  // namespace

// An installed device wins on each call, and nothing is opened while it is there.
VideoDevice& video_device() {
    if (installed) return *installed;
    if (!chosen) {
        chosen = open_native_console();
        // With no console, what is painted goes to standard output as text.
        if (!chosen)
            chosen = MemoryScreen::new_unbounded(
                stdout,
                colors_asked == ColorWhen::always ? PlainColors::printed : PlainColors::dropped,
                plain_text_glyphs());
    }
    return *chosen;
}

void ask_colors(ColorWhen when) { colors_asked = when; }

ColorWhen asked_colors() { return colors_asked; }

// The device replaced is neither finished nor deleted here; nullptr brings back the chosen one.
void install_video_device(VideoDevice* device) { installed = device; }

bool finish_video_device() {
    // Read directly, not through video_device(), so that a run that painted nothing opens no
    // device just to end it.
    VideoDevice* device = installed ? installed : chosen;
    if (!device) return true;
    const DeviceEnd end = device->finish();
    if (end.failure == DeviceEnd::Failure::none) return true;
    errno = end.error;  // for leave(), which reads it
    return false;
}

void flush_video_device() {
    if (installed)
        installed->flush();
    else if (chosen)
        chosen->flush();
}

void expect_video_rows(std::size_t rows) { video_device().expect_rows(rows); }

USHORT VioGetMode(VIOMODEINFO* mode, HVIO) {
    USHORT columns = 0, rows = 0;
    // In the packed struct `row` ends at byte 8, so an accepted `cb` covers both fields written
    // below.
    if (mode->cb < 10 || !video_device().get_mode(&columns, &rows)) return ERROR_INVALID_PARAMETER;
    mode->col = columns;
    mode->row = rows;
    return NO_ERROR;
}

USHORT VioGetCurPos(USHORT* row, USHORT* column, HVIO) {
    video_device().get_cursor(row, column);
    return NO_ERROR;
}

USHORT VioSetCurPos(USHORT row, USHORT column, HVIO) {
    video_device().set_cursor(row, column);
    return NO_ERROR;
}

USHORT VioWrtCharStrAtt(const char* text, USHORT length, USHORT row, USHORT column,
                        const BYTE* attr, HVIO) {
    video_device().write_cells(row, column, text, length, *attr);
    return NO_ERROR;
}

USHORT VioScrollUp(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   const BYTE* cell, HVIO) {
    video_device().scroll_up(top, left, bottom, right, lines, cell[0], cell[1]);
    return NO_ERROR;
}

USHORT KbdCharIn(KBDKEYINFO* key, USHORT, HKBD) {
    // The wait argument is ignored: even a value other than IO_WAIT waits for a key.
    return video_device().read_key(key) ? NO_ERROR : ERROR_GEN_FAILURE;
}
