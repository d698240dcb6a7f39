#include "platform/posix/position_query.h"

#include "platform/posix/escapes.h"

CursorReport PositionQuery::ask(bool* keys_waiting) {
    CursorReport report;
    *keys_waiting = false;
    // Without the mode the answer would be shown, and held back till a
    // line end; and a line not yet ended would show as no input.
    if (!view_.answer_due() && switcher_.enter_unseen(0)) {
        *keys_waiting = input_.waiting();
        if (!*keys_waiting) {
            // Due from the moment it is asked: whatever ends or stops the
            // program from then on takes the answer first.
            const long long asked = monotonic_ms();
            view_.expect_answer(asked + waits_.late_ms);
            out_.send_now(kAskPosition, sizeof kAskPosition - 1);
            // Where it does not come in time, the key read and the end of
            // the run take it later.
            if (take_report(&report, asked + waits_.answer_ms)) view_.end_answer_wait();
        }
        switcher_.leave_unless_answer_due();
    }
    return report;
}

// Byte by byte: keys typed after the answer stay in the terminal for the
// shell; those typed before it stay for the key reads.
bool PositionQuery::take_report(CursorReport* report, long long deadline_ms) {
    std::string& ahead = input_.ahead();
    for (;;) {
        std::size_t at = 0;
        *report = find_cursor_report(ahead.data(), ahead.size(), &at);
        if (report->length > 0) {
            ahead.erase(at, static_cast<std::size_t>(report->length));
            return true;
        }
        // A slow terminal's answer, once begun, is no keys.
        const bool begun = begun_report_at(ahead.data(), ahead.size()) < ahead.size();
        const TerminalInput::Read read =
            input_.read_byte(begun ? view_.answer_deadline_ms() : deadline_ms);
        if (read == TerminalInput::Read::byte) view_.note_byte_read(ahead.back());
        // A stop took the answer: what was read of it is no key.
        if (!view_.answer_due()) {
            input_.drop_begun_report();
            return false;
        }
        if (read == TerminalInput::Read::none) return false;
    }
}
