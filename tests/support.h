#pragma once
// Shared test fixtures: captured messages, program ends, the real binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/memory_screen.h"

/// Sends message_stream to memory for the object's lifetime.
class CapturedMessages {
public:
    CapturedMessages();
    ~CapturedMessages();
    /// What was written so far.
    std::string text();

private:
    std::FILE* saved_;
    std::FILE* stream_;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

/// Runs `body`; the status it ended the program with, or -1 when it returned.
int exit_status_of(const std::function<void()>& body);

/// The program-start state of the run records and the console, with an
/// in-memory screen installed for the test's lifetime.
class RunStateTest : public ::testing::Test {
protected:
    explicit RunStateTest(USHORT columns = 80, USHORT rows = 25);
    ~RunStateTest() override;
    MemoryScreen screen;
};

/// The result of running the real binary in a new session (no terminal).
struct ProcessResult {
    int status = -1;      // exit status, or 128 + signal
    std::string output;   // standard output
};

enum class Stdout { Capture, Closed, DevFull };

/// Runs qv with `args` under setsid in `directory` (empty: the current one),
/// with standard input from /dev/null.
ProcessResult run_qv(const std::vector<std::string>& args, Stdout out = Stdout::Capture,
                     const std::string& directory = "");

/// Runs `binary` as run_qv runs qv: in a new session, with no terminal.
ProcessResult run_in_new_session(const std::string& binary, const std::vector<std::string>& args,
                                 Stdout out = Stdout::Capture, const std::string& directory = "");

/// The moment of a local date and time (mktime, daylight saving as it falls).
std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds);
