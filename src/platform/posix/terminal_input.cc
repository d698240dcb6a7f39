/*
 * Collects terminal bytes at the end of ahead_, with waits bounded by absolute monotonic times.
 */
#include "platform/posix/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/posix/keys.h"
#include "platform/posix/signals.h"

bool wait_for_input(int fd, long long deadline_ms) {
    for (;;) {
        // Worked out anew each round: with deadline 1000, a signal at 400 leaves a poll of 600.
        const long long left = deadline_ms - monotonic_ms();
        if (left <= 0) return false;
        struct pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

TerminalInput::Read TerminalInput::read_byte(long long deadline_ms) {
    if (deadline_ms >= 0 && !wait_for_input(fd_, deadline_ms)) return Read::none;
    char byte;
    const ssize_t n = read(fd_, &byte, 1);
    if (n == 1) {
        ahead_ += byte;
        return Read::byte;
    }
    // End of input returns 0 and leaves errno stale, so n is tested first.
    return n < 0 && errno == EINTR ? Read::interrupted : Read::none;
}

bool TerminalInput::waiting() const {
    struct pollfd p = {fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

void TerminalInput::drop_begun_report() {
    // Erases through to the end; keys before that index stay.
    ahead_.erase(begun_report_at(ahead_.data(), ahead_.size()));
}
