// The screen that qv_main builds: the platform's console where there is
// one, else the plain text of an in-memory screen on standard output.
#include <cstdio>

#include "cli/run.h"
#include "platform/native.h"

VideoDevice& NativeScreen::open() {
    device_ = open_native_console(colors_, page_);
    if (!device_) {
        // With no console, what is painted goes to standard output as text.
        plain_ = std::make_unique<PlainText>(
            TextSink(stdout),
            colors_ == ColorWhen::always ? PlainColors::printed : PlainColors::dropped,
            plain_text_glyphs(page_, page_asked_), plain_columns_);
        device_ = plain_.get();
    }
    return *device_;
}

USHORT plain_text_columns(const char* columns) {
    if (!columns || !*columns) return kDefaultColumns;
    unsigned long value = 0;
    for (const char* c = columns; *c; ++c) {
        if (*c < '0' || *c > '9') return kDefaultColumns;
        value = value * 10 + static_cast<unsigned long>(*c - '0');
        if (value > 0xFFFF) return kDefaultColumns;
    }
    return value == 0 ? kDefaultColumns : static_cast<USHORT>(value);
}
