#include "platform/native.h"

#include <cstdlib>

#include "platform/win32/console.h"
#include "platform/win32/disk.h"
#include "platform/win32/windows_api.h"
#include "text/code_page_text.h"

std::unique_ptr<Disk> make_native_disk() { return std::make_unique<Win32Disk>(); }

int native_code_page() {
    return choose_code_page_windows(nullptr, nullptr, GetConsoleOutputCP(), GetOEMCP()).page;
}

// The console's own colours where --color=never asks for none.
VideoDevice* open_native_console(ColorWhen colors, const CodePage& page) {
    return open_console_device(colors != ColorWhen::never, page);
}

// The console's output code page, as Windows' own tools write into a file or
// pipe, so that `type` and `more` show the frame; with no console at all the
// OEM code page. Where that is the page in force, or the option or the
// variable chose one, the bytes are the page's own; a page qv does not offer
// gets each glyph as Windows converts it. A glyph the code page lacks is '?',
// and so is one it would write as a control character.
GlyphTable plain_text_glyphs(const CodePage& page, bool asked) {
    UINT console = GetConsoleOutputCP();
    if (console == 0) console = GetOEMCP();
    if (console == CP_UTF8) return code_page_utf8_glyphs(page);
    const bool own = asked || console == static_cast<UINT>(page.number);
    const UINT target = own ? static_cast<UINT>(page.number) : console;
    GlyphTable t{};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        char bytes[8];
        int n = 0;
        if (own && byte >= 0x80) {
            // The byte itself, the page's own; '?' where the page leaves it unassigned.
            bytes[0] = page.glyphs[byte - 0x80] == kUnassigned ? '?' : static_cast<char>(byte);
            n = 1;
        } else {
            const wchar_t glyph = static_cast<wchar_t>(code_page_glyph(page, byte));
            BOOL lost = FALSE;
            n = WideCharToMultiByte(target, WC_NO_BEST_FIT_CHARS, &glyph, 1, bytes, sizeof bytes,
                                    nullptr, &lost);
            // Some code pages take neither the flag nor the question.
            if (n <= 0)
                n = WideCharToMultiByte(target, 0, &glyph, 1, bytes, sizeof bytes, nullptr,
                                        nullptr);
            const bool control =
                n == 1 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F);
            if (n <= 0 || n > 3 || lost || control) {
                bytes[0] = '?';
                n = 1;
            }
        }
        t[b].length = static_cast<unsigned char>(n);
        for (int i = 0; i < n; ++i) t[b].bytes[i] = bytes[i];
    }
    return t;
}
