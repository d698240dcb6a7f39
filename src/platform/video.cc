#include "platform/video.h"

#include <cstdio>
#include <string>

#include "platform/memory_screen.h"
#include "platform/terminal.h"

namespace {

VideoDevice* installed = nullptr;
VideoDevice* chosen = nullptr;
MemoryScreen* no_terminal_screen = nullptr;

}  // namespace

VideoDevice& video_device() {
    if (installed) return *installed;
    if (!chosen) {
        chosen = open_terminal_device();
        if (!chosen) chosen = no_terminal_screen = MemoryScreen::new_unbounded();
    }
    return *chosen;
}

void install_video_device(VideoDevice* device) { installed = device; }

bool finish_video_device() {
    if (installed) return installed->finish();
    if (!chosen) return true;
    bool ok = chosen->finish();
    if (chosen == no_terminal_screen) {
        // With no terminal, what was painted goes to standard output as text.
        const std::string text = no_terminal_screen->text_dump();
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
            ok = false;
    }
    return ok;
}

void flush_video_device() {
    if (installed) installed->flush();
    else if (chosen) chosen->flush();
}

USHORT VioGetMode(VIOMODEINFO* mode, HVIO) {
    USHORT columns = 0, rows = 0;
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
    return video_device().read_key(key) ? NO_ERROR : ERROR_GEN_FAILURE;
}
