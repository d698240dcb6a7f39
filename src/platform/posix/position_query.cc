#include "platform/posix/position_query.h"

#include "platform/posix/escapes.h"

namespace {

constexpr int kAnswerWaitMs = 500;  // a remote terminal answers within its round trip
// How long after the query an answer that came late is still waited for,
// at the latest when the terminal is given back: it must not reach the shell.
constexpr int kLateAnswerMs = 1500;

}  // namespace

CursorReport PositionQuery::ask() {
    CursorReport report;
    // Without the mode the answer would be shown, and held back till a
    // line end; and a line not yet ended would show as no input.
    if (!modes_.answer_due && switcher_.enter_unseen(0)) {
        if (!input_.waiting()) {
            out_.send_now(kAskPosition, sizeof kAskPosition - 1);
            const long long asked = monotonic_ms();
            if (!take_report(&report, asked + kAnswerWaitMs)) {
                modes_.answer_deadline_ms = asked + kLateAnswerMs;
                modes_.answer_due = 1;
            }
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
        if (read == TerminalInput::Read::none) return false;
    }
}
