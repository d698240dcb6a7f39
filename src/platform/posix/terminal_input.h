#pragma once
// Bytes from the terminal, one at a time, and those read ahead of the key
// reads (keys typed before the answer to the position query).

#include <string>

/// Waits until `fd` has input, or until the monotonic clock reaches
/// `deadline_ms`; a signal does not cut the wait short. False when it timed
/// out or poll failed.
bool wait_for_input(int fd, long long deadline_ms);

class TerminalInput {
public:
    explicit TerminalInput(int fd) : fd_(fd) {}

    enum class Read { byte, interrupted, none };
    /// One more byte onto ahead(), waiting until the monotonic clock reaches
    /// `deadline_ms` (for ever when it is negative). `interrupted` when a
    /// signal cut the read short; `none` on timeout, end of input or a failed read.
    Read read_byte(long long deadline_ms);
    /// Whether input waits in the terminal now.
    bool waiting() const;

    /// What was read and not yet taken, oldest first.
    std::string& ahead() { return ahead_; }
    /// Drops the start of a cursor report that ends ahead(): a signal
    /// handler took the rest of it.
    void drop_begun_report();

private:
    int fd_;
    std::string ahead_;
};
