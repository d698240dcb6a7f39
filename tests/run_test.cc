// The whole run in one process, on the in-memory disk and screen: every way
// out ends the run on the screen and reports the truth in the status.
#include "cli/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "doubles/memory_disk.h"
#include "support.h"

namespace {

// A disk whose search runs out of memory.
class ExhaustedDisk : public MemoryDisk {
public:
    USHORT open_root(const PathRoot&, const std::string&, std::unique_ptr<Directory>*) override {
        throw std::bad_alloc();
    }
};

class RunTest : public RunStateTest {
protected:
    RunTest() {
        disk.add_directory("C:\\", "WORK");
        disk.add("C:\\WORK", MemoryDisk::Entry{"A.TXT"});
        disk.units_available = 1;
    }

    int run(std::vector<std::string> args) { return run(args, disk); }
    int run(std::vector<std::string> args, Disk& on) {
        std::vector<char*> argv = {const_cast<char*>("qv")};
        for (std::string& a : args) argv.push_back(&a[0]);
        FileSystem files(on, code_page_437());
        RunState on_screen(screen, files);
        return run_program(on_screen, static_cast<int>(argv.size()), argv.data());
    }

    MemoryDisk disk;
    CapturedMessages messages;
};

TEST_F(RunTest, ListingEndsWithStatusZero) {
    EXPECT_EQ(0, run({"C:\\WORK"}));
    EXPECT_EQ(1, screen.finishes());
    EXPECT_EQ("1 Files,  0 Used,  0 Alloc,  4,096 Free", screen.row_text(5));
}

// What failed at the end says so, with its reason where one is known.
TEST_F(RunTest, EndThatFailsSaysWhatFailedAndEndsWithStatusOne) {
    struct Case {
        DeviceEnd::Failure failure;
        int error;
        const char* said;
        const char* or_said;  // the same in the words of another system, if any
    } cases[] = {
        {DeviceEnd::Failure::write, EPIPE, "qv: write error: Broken pipe\n", nullptr},
        {DeviceEnd::Failure::write, 0, "qv: write error\n", nullptr},
#ifdef _WIN32
        // A code of GetLastError, in wine's words or Windows' own.
        {DeviceEnd::Failure::restore, 6, "qv: cannot restore the terminal: Invalid handle.\n",
         "qv: cannot restore the terminal: The handle is invalid.\n"},
#else
        {DeviceEnd::Failure::restore, EIO, "qv: cannot restore the terminal: Input/output error\n",
         nullptr},
#endif
        {DeviceEnd::Failure::restore, 0, "qv: cannot restore the terminal\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        CapturedMessages said(error_stream);
        screen.fail_finish(c.failure, c.error);
        EXPECT_EQ(1, run({"C:\\WORK"}));
        const std::string text = said.text();
        if (c.or_said && text == c.or_said) continue;
        EXPECT_EQ(c.said, text);
    }
}

TEST_F(RunTest, AnyFailureStillEndsTheRunOnTheScreen) {
    ExhaustedDisk exhausted;
    int status = -1;
    CapturedMessages errors(error_stream);
    EXPECT_NO_THROW(status = run({"/C", "C:\\WORK"}, exhausted));
    EXPECT_EQ(1, status);
    EXPECT_EQ("qv: out of memory\n", errors.text());  // in the program's words, not the library's
    EXPECT_EQ(1, screen.finishes());                  // the terminal is left as it was found
    EXPECT_EQ("\n\n", messages.text());               // and what was written went out
}

}  // namespace
