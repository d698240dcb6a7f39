#pragma once
// The keystrokes of the console's input records, one a read: a key held
// down counts as often as it repeats, a character past U+FFFF once.

#include "platform/video.h"
#include "platform/win32/console.h"
#include "text/code_pages.h"

class ConsoleKeys {
public:
    /// Characters are reported in `page`.
    ConsoleKeys(ConsoleCalls* calls, const CodePage& page) : calls_(calls), page_(page) {}
    /// The next keystroke as KbdCharIn reports it, waiting for it; the
    /// modifier keys alone and keys let go are none. False when the read failed.
    bool read(KBDKEYINFO* key);
    /// A stroke of the last key is still to be taken: read() returns it at once.
    bool holds_repeat() const { return repeats_left_ > 0; }

private:
    ConsoleCalls* calls_;
    const CodePage& page_;
    int repeats_left_ = 0;  // one record held several strokes of the key
    KBDKEYINFO repeated_{};
    bool skip_low_surrogate_ = false;
};
