#include "platform/native.h"

#include "platform/win32/console.h"
#include "platform/win32/disk.h"
#include "platform/win32/windows_api.h"
#include "text/cp437.h"

std::unique_ptr<Disk> make_native_disk() { return std::make_unique<Win32Disk>(); }

// The console's own colours where --color=never asks for none.
VideoDevice* open_native_console(ColorWhen colors) {
    return open_console_device(colors != ColorWhen::never);
}

// The console's output code page, as Windows' own tools write into a file or
// pipe, so that `type` and `more` show the frame; with no console at all the
// OEM code page. A glyph the code page lacks is '?', and so is one it would
// write as a control character.
const GlyphTable& plain_text_glyphs() {
    static const GlyphTable table = [] {
        UINT page = GetConsoleOutputCP();
        if (page == 0) page = GetOEMCP();
        if (page == CP_UTF8) return cp437_utf8_glyphs();
        GlyphTable t{};
        for (int b = 0; b < 256; ++b) {
            const wchar_t glyph = static_cast<wchar_t>(cp437_glyph(static_cast<unsigned char>(b)));
            char bytes[8];
            BOOL lost = FALSE;
            int n = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &glyph, 1, bytes, sizeof bytes,
                                        nullptr, &lost);
            // Some code pages take neither the flag nor the question.
            if (n <= 0)
                n = WideCharToMultiByte(page, 0, &glyph, 1, bytes, sizeof bytes, nullptr, nullptr);
            const bool control =
                n == 1 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F);
            if (n <= 0 || n > 3 || lost || control) {
                bytes[0] = '?';
                n = 1;
            }
            t[b].length = static_cast<unsigned char>(n);
            for (int i = 0; i < n; ++i) t[b].bytes[i] = bytes[i];
        }
        return t;
    }();
    return table;
}
