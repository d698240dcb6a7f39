// Any bytes from the keyboard: the split into keystrokes takes every byte
// exactly once, in keystrokes of 1 to kMaxKeystroke bytes, and splits alike
// whether the bytes come all at once or one at a time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/keys.h"

namespace {

void check(bool holds, const char* what, std::size_t at) {
    if (holds) return;
    std::fprintf(stderr, "keys_fuzz: %s (keystroke at byte %zu)\n", what, at);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    check(keystroke_length(bytes, 0, true) == 0 && keystroke_length(bytes, 0, false) == 0,
          "no bytes, no keystroke", 0);
    std::size_t at = 0;
    while (at < size) {
        const char* k = bytes + at;
        const std::size_t rest = size - at;
        const std::size_t length = keystroke_length(k, rest, false);
        check(length >= 1 && length <= rest, "a keystroke takes 1 byte or more, of those there",
              at);
        check(length <= kMaxKeystroke, "a keystroke takes at most kMaxKeystroke bytes", at);
        // Byte by byte, as the device reads them: undecided until it is whole...
        for (std::size_t m = 1; m < length; ++m)
            check(keystroke_length(k, m, true) == 0, "decided before it was whole", at);
        // ... decided, the same, once the byte after it is there ...
        if (length < rest)
            check(keystroke_length(k, length + 1, true) == length, "decided otherwise", at);
        const std::size_t waiting = keystroke_length(k, rest, true);
        check(waiting == length || (waiting == 0 && length == rest), "waits inside another", at);
        // ... and the same when nothing more came after it.
        check(keystroke_length(k, length, false) == length, "not itself when alone", at);

        const std::string keystroke(k, length);
        const KBDKEYINFO key = key_info(keystroke, code_page_437());
        if (length == 1) check(key.chChar == data[at], "one byte is its own character", at);
        if (length > 1 && data[at] == 0x1B)
            check(key.chChar == 0 || key.chChar == 0xE0, "a sequence is a key with no character",
                  at);
        at += length;
    }
    return 0;
}
