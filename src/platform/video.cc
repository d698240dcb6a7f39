#include "platform/video.h"

USHORT VioGetMode(VIOMODEINFO* mode, VideoDevice& vio) {
    USHORT columns = 0, rows = 0;
    if (mode->cb < 10 || !vio.get_mode(&columns, &rows)) return ERROR_INVALID_PARAMETER;
    mode->col = columns;
    mode->row = rows;
    return NO_ERROR;
}

USHORT VioGetCurPos(USHORT* row, USHORT* column, VideoDevice& vio) {
    vio.get_cursor(row, column);
    return NO_ERROR;
}

USHORT VioSetCurPos(USHORT row, USHORT column, VideoDevice& vio) {
    vio.set_cursor(row, column);
    return NO_ERROR;
}

USHORT VioWrtCharStrAtt(const char* text, USHORT length, USHORT row, USHORT column,
                        const BYTE* attr, VideoDevice& vio) {
    vio.write_cells(row, column, text, length, *attr);
    return NO_ERROR;
}

USHORT VioScrollUp(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   const BYTE* cell, VideoDevice& vio) {
    vio.scroll_up(top, left, bottom, right, lines, cell[0], cell[1]);
    return NO_ERROR;
}

USHORT KbdCharIn(KBDKEYINFO* key, USHORT, VideoDevice& kbd) {
    return kbd.read_key(key) ? NO_ERROR : ERROR_GEN_FAILURE;
}
