#include "platform/win32/console_keys.h"

#include "platform/win32/text.h"
#include "text/utf16.h"

namespace {

bool is_modifier(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

// The key as KbdCharIn reports it: its character in `page`, or for a key
// with none 0 (0xE0 for the cursor block's keys) with its scan code.
void describe_key(const KEY_EVENT_RECORD& event, const CodePage& page, KBDKEYINFO* key) {
    *key = KBDKEYINFO{};
    const wchar_t ch = event.uChar.UnicodeChar;
    key->chScan = static_cast<BYTE>(event.wVirtualScanCode);
    if (ch == 0)
        key->chChar = (event.dwControlKeyState & ENHANCED_KEY) ? 0xE0 : 0;
    else
        key->chChar = static_cast<BYTE>(wide_to_code_page(page, &ch, 1)[0]);
}

}  // namespace

bool ConsoleKeys::read(KBDKEYINFO* key) {
    if (repeats_left_ > 0) {
        --repeats_left_;
        *key = repeated_;
        return true;
    }
    for (;;) {
        INPUT_RECORD record;
        if (!calls_->read_input(&record)) return false;
        if (record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        if (!event.bKeyDown || is_modifier(event.wVirtualKeyCode)) continue;
        // A character past U+FFFF comes as two events: one keystroke.
        const wchar_t ch = event.uChar.UnicodeChar;
        if (skip_low_surrogate_ && is_low_surrogate(ch)) {
            skip_low_surrogate_ = false;
            continue;
        }
        skip_low_surrogate_ = is_high_surrogate(ch);
        describe_key(event, page_, key);
        repeated_ = *key;
        repeats_left_ = event.wRepeatCount > 1 ? event.wRepeatCount - 1 : 0;
        return true;
    }
}
