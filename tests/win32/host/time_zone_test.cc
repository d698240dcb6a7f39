// qv.exe under wine in a time zone with daylight saving time: each file's
// time is shown as the local time of its own day, not with today's offset.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "wine_support.h"

namespace {

TEST(WineTimeZone, EachDateWithItsOwnOffset) {
    const std::string zone = "America/New_York";
    struct stat info;
    if (stat(("/usr/share/zoneinfo/" + zone).c_str(), &info) != 0)
        GTEST_SKIP() << "no time zone data for " << zone;
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    DriveCFolder dir;
    // Made in that zone: noon in summer (UTC-4) and in winter (UTC-5).
    setenv("TZ", zone.c_str(), 1);
    tzset();
    dir.make_file("SUMMER", 0, 2021, 7, 1, 12, 0, 0);
    dir.make_file("WINTER", 0, 2021, 1, 15, 12, 0, 0);
    unsetenv("TZ");
    tzset();
    const ProcessResult run = run_qv_without_terminal({"/1", dir.dos()}, {{"TZ", zone}});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("SUMMER            0 07/01/2021 12:00:00 ---A\r\n"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find("WINTER            0 01/15/2021 12:00:00 ---A\r\n"))
        << run.output;
}

}  // namespace
