#include "platform/posix/key_reader.h"

#include "platform/posix/keys.h"

namespace {

constexpr int kSequenceWaitMs = 50;  // the rest of an escape sequence or UTF-8 character

bool is_position_answer(const std::string& keystroke) {
    return read_cursor_report(keystroke.data(), keystroke.size()).length ==
           static_cast<int>(keystroke.size());
}

}  // namespace

bool KeyReader::read(std::string* keystroke) {
    // Without its mode the read would wait for a whole line and show it.
    if (!switcher_.enter_unseen(1)) return false;
    bool ok;
    while ((ok = read_keystroke(keystroke)) && modes_.answer_due && is_position_answer(*keystroke))
        modes_.answer_due = 0;  // the late answer to the position query
    switcher_.settle();
    return ok;
}

// Back from a stop, the screen is painted again first.
bool KeyReader::read_byte(int wait_ms) {
    const long long deadline = wait_ms < 0 ? -1 : monotonic_ms() + wait_ms;
    for (;;) {
        if (modes_.resumed) {
            modes_.resumed = 0;
            on_resume_();
        }
        switch (input_.read_byte(deadline)) {
            case TerminalInput::Read::byte:
                return true;
            case TerminalInput::Read::interrupted:
                continue;  // a signal, or back from a stop
            case TerminalInput::Read::none:
                return false;
        }
    }
}

// Byte by byte, so that keys typed after the keystroke stay in the terminal.
bool KeyReader::read_keystroke(std::string* keystroke) {
    std::string& ahead = input_.ahead();
    if (ahead.empty() && !read_byte(-1)) return false;
    std::size_t length;
    while ((length = keystroke_length(ahead.data(), ahead.size(), true)) == 0) {
        if (!read_byte(kSequenceWaitMs)) {
            length = keystroke_length(ahead.data(), ahead.size(), false);
            break;
        }
    }
    keystroke->assign(ahead, 0, length);
    ahead.erase(0, length);
    return true;
}
