// The screen that qv_main builds: the platform's console where there is
// one, else the plain text of an in-memory screen on standard output.
#include <cstdio>

#include "cli/run.h"
#include "platform/native.h"

VideoDevice& NativeScreen::open() {
    device_ = open_native_console(colors_, page_);
    if (!device_) {
        // With no console, what is painted goes to standard output as text.
        plain_ = std::make_unique<MemoryScreen>(
            TextSink(stdout),
            colors_ == ColorWhen::always ? PlainColors::printed : PlainColors::dropped,
            plain_text_glyphs(page_, page_asked_));
        device_ = plain_.get();
    }
    return *device_;
}
