/*
 * Turns a local calendar date into a time_t, and checks a printed count of free bytes, first for
 * its comma grouping and then for its value against measurements taken before and after a run.
 */
#include "time_and_space.h"

#include <algorithm>
#include <cctype>

namespace {

// 1 to 3 digits, then groups of a comma and 3 digits; no leading zero but in "0".
bool grouped_by_commas(const std::string& text) {
    if (text.empty() || (text[0] == '0' && text.size() > 1)) return false;
    // Length of the leading group: the 14 characters of "85,092,442,112" give 13 % 4 + 1 = 2, so
    // commas belong at 2, 6 and 10.
    const std::size_t first = (text.size() - 1) % 4 + 1;
    if (text.size() % 4 == 0) return false;  // a group would start with a comma
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool comma_place = i >= first && (i - first) % 4 == 0;
        if (comma_place ? text[i] != ',' : !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace

std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    // A negative value lets mktime work out whether daylight saving applies at that moment.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

::testing::AssertionResult free_figure_between(const std::string& grouped,
                                               unsigned long long before,
                                               unsigned long long after) {
    if (!grouped_by_commas(grouped))
        return ::testing::AssertionFailure() << "\"" << grouped << "\" is not grouped by commas";
    std::string digits = grouped;
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const unsigned long long shown = std::stoull(digits);
    // Builds and tests elsewhere on the machine write while qv runs.
    const unsigned long long slack = 256ull << 20;
    const unsigned long long low = std::min(before, after);
    const unsigned long long high = std::max(before, after) + slack;
    // The slack is added to shown, not taken from low: low - slack would wrap round to a huge
    // number with less than 256 MiB free.
    if (shown + slack >= low && shown <= high) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << grouped << " bytes free, but the file system had " << before << " before the run and "
           << after << " after it";
}
