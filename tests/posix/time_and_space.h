#pragma once
// What the Linux side's tests and the native program that drives qv.exe
// under wine both check against: the moment of a local date, and a
// summary's free figure against the file system's own.

#include <gtest/gtest.h>

#include <ctime>
#include <string>

/// The moment of a local date and time (mktime, daylight saving as it falls).
std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds);

/// Whether `grouped`, a summary's free figure ("85,092,442,112"), is grouped
/// by commas and reads a value between the free space measured `before` and
/// `after` the run, give or take what other processes wrote meanwhile.
::testing::AssertionResult free_figure_between(const std::string& grouped,
                                               unsigned long long before, unsigned long long after);
