// The whole run in one process, on the in-memory disk and screen: every way
// out ends the run on the screen and reports the truth in the status.
#include <gtest/gtest.h>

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
    USHORT open_start(const PathRoot&, const std::string&, const std::vector<std::string>&,
                      std::size_t*, std::unique_ptr<Directory>*) override {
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
        return qv_run(static_cast<int>(argv.size()), argv.data(), on);
    }

    MemoryDisk disk;
    CapturedMessages messages;
};

TEST_F(RunTest, ListingEndsWithStatusZero) {
    EXPECT_EQ(0, run({"C:\\WORK"}));
    EXPECT_EQ(1, screen.finishes());
    EXPECT_EQ("1 Files,  0 Used,  0 Alloc,  4,096 Free", screen.row_text(5));
}

TEST_F(RunTest, ListingThatCouldNotBeShownEndsWithStatusOne) {
    screen.fail_finish();
    EXPECT_EQ(1, run({"C:\\WORK"}));
}

TEST_F(RunTest, AnyFailureStillEndsTheRunOnTheScreen) {
    ExhaustedDisk exhausted;
    int status = -1;
    EXPECT_NO_THROW(status = run({"/C", "C:\\WORK"}, exhausted));
    EXPECT_EQ(1, status);
    EXPECT_EQ(1, screen.finishes());     // the terminal is left as it was found
    EXPECT_EQ("\n\n", messages.text());  // and what was written went out
}

}  // namespace
