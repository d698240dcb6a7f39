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
    bool may_be_answer = false;
    while ((ok = read_keystroke(keystroke, &may_be_answer)) && may_be_answer &&
           is_position_answer(*keystroke))
        view_.end_answer_wait();
    switcher_.leave_unless_answer_due();
    return ok;
}

// Back from a stop, the screen is painted again first.
bool KeyReader::read_byte(long long deadline_ms) {
    for (;;) {
        if (view_.resumed_since(&resumes_seen_)) on_resume_();
        const bool due = view_.answer_due();
        const TerminalInput::Read read = input_.read_byte(deadline_ms);
        if (read == TerminalInput::Read::byte) view_.note_byte_read(input_.ahead().back());
        // A stop took the answer: what was read of it is no key.
        if (due && !view_.answer_due()) input_.drop_begun_report();
        switch (read) {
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
bool KeyReader::read_keystroke(std::string* keystroke, bool* may_be_answer) {
    std::string& ahead = input_.ahead();
    for (;;) {
        if (ahead.empty() && !read_byte(-1)) return false;
        *may_be_answer = monotonic_ms() < view_.answer_deadline_ms();
        std::size_t length;
        bool more = true;
        while ((length = keystroke_length(ahead.data(), ahead.size(), more)) == 0 &&
               !ahead.empty()) {
            // An answer comes whole by its deadline, however slowly; a key's bytes together.
            const bool answer_begun =
                *may_be_answer && read_cursor_report(ahead.data(), ahead.size()).length < 0;
            more = read_byte(answer_begun ? view_.answer_deadline_ms()
                                          : monotonic_ms() + kSequenceWaitMs);
        }
        // Empty where a stop took what was read of an answer.
        if (length == 0) continue;
        keystroke->assign(ahead, 0, length);
        ahead.erase(0, length);
        return true;
    }
}
