#include "platform/posix/position_query.h"

#include "platform/posix/escapes.h"

namespace {

constexpr int kAnswerWaitMs = 500;  // a remote terminal answers within its round trip
// How long after the query an answer that came late is still waited for,
// at the latest when the terminal is given back: it must not reach the shell.
constexpr int kLateAnswerMs = 1500;

// The start of an answer at the end of `ahead`, whose rest was taken.
void drop_answer_begun(std::string* ahead) {
    const std::size_t at = ahead->rfind('\x1b');
    if (at == std::string::npos) return;
    if (read_cursor_report(ahead->data() + at, ahead->size() - at).length < 0) ahead->erase(at);
}

}  // namespace

CursorReport PositionQuery::ask() {
    CursorReport report;
    // Without the mode the answer would be shown, and held back till a
    // line end; and a line not yet ended would show as no input.
    if (!modes_.answer_due && switcher_.enter_unseen(0)) {
        if (!input_.waiting()) {
            // Due from the moment it is asked: whatever ends or stops the
            // program from then on takes the answer first.
            const long long asked = monotonic_ms();
            modes_.answer_read_size = 0;
            modes_.answer_deadline_ms = asked + kLateAnswerMs;
            modes_.answer_due = 1;
            out_.send_now(kAskPosition, sizeof kAskPosition - 1);
            // Where it does not come in time, the key read and the end of
            // the run take it later.
            if (take_report(&report, asked + kAnswerWaitMs)) modes_.answer_due = 0;
        }
        switcher_.settle();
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
        const TerminalInput::Read read = input_.read_byte(deadline_ms);
        if (read == TerminalInput::Read::byte) {
            const int n = modes_.answer_read_size;
            if (n < TerminalModes::kAnswerReadCapacity) {
                modes_.answer_read[n] = ahead.back();
                modes_.answer_read_size = n + 1;
            }
        }
        // A stop took the answer: what was read of it is no key.
        if (!modes_.answer_due) {
            drop_answer_begun(&ahead);
            return false;
        }
        if (read == TerminalInput::Read::none) return false;
    }
}
