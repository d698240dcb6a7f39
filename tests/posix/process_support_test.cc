// The tests' own way of running a program: a deadline ends it, and whatever
// it started in its session, and says so; a program that ends in time is
// left its output and status.
#include "process_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

TEST(RunProgram, DeadlineEndsTheWholeSession) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* what;
        const char* script;
        int seconds;
        bool in_time;
        int status;
        const char* output;  // null: the pid of a child the shell started
    } cases[] = {
        {"no deadline", "echo one; exit 3", 0, true, 3, "one\n"},
        {"ended in time", "echo two; exit 4", 20, true, 4, "two\n"},
        // The shell waits; its child, in its session, holds the output open.
        {"past the deadline", "sleep 60 & echo $!; wait", 1, false, 128 + SIGKILL, nullptr},
        // The output closed early: the wait for its end has the deadline too.
        {"output closed, still running", "echo four; exec >&- 2>&-; sleep 60", 1, false,
         128 + SIGKILL, "four\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Launch launch;
        launch.seconds = c.seconds;
        launch.err = Stderr::Capture;
        const auto began = Clock::now();
        const ProcessResult run = run_program({"/bin/sh", "-c", c.script}, launch);
        const auto took = Clock::now() - began;
        EXPECT_EQ(c.in_time, run.in_time);
        EXPECT_EQ(c.status, run.status);
        EXPECT_LT(took, std::chrono::seconds(15));
        if (c.output) {
            EXPECT_EQ(c.output, run.output);
        } else {
            const pid_t child = static_cast<pid_t>(std::stol(run.output));
            ASSERT_GT(child, 0) << run.output;
            EXPECT_TRUE(ends_soon(child)) << "the shell's child " << child << " still runs";
        }
    }
}

}  // namespace
