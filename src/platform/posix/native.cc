#include "platform/native.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/disk.h"
#include "platform/posix/terminal.h"
#include "platform/process.h"
#include "text/code_page_text.h"

std::unique_ptr<Disk> make_native_disk() { return std::make_unique<PosixDisk>(); }

// The variables only: setlocale costs far more, and fails for a locale not generated.
int native_code_page() {
    return choose_code_page(nullptr, nullptr, std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                            std::getenv("LANG"))
        .page;
}

// The listing is painted on the terminal only where standard output is a
// terminal that can place the cursor; elsewhere (a file, a pipe, $(qv),
// TERM=dumb) it is plain text on standard output.
VideoDevice* open_native_console(ColorWhen asked, const CodePage& page) {
    if (!stream_is_terminal(stdout)) return nullptr;
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return nullptr;
    // What the command line asked for wins over the environment.
    const char* no_color = std::getenv("NO_COLOR");
    const bool colors =
        asked == ColorWhen::unasked ? !(no_color && *no_color) : asked != ColorWhen::never;
    return open_terminal_device(colors, page);
}

// UTF-8, as the terminals and today's files are.
GlyphTable plain_text_glyphs(const CodePage& page, bool /*asked*/) {
    return code_page_utf8_glyphs(page);
}
