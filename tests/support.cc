#include "support.h"

#include <cstdlib>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "platform/video.h"

CapturedMessages::CapturedMessages() : saved_(message_stream), stream_(std::tmpfile()) {
    message_stream = stream_;
}

CapturedMessages::~CapturedMessages() {
    message_stream = saved_;
    std::fclose(stream_);
}

std::string CapturedMessages::text() {
    std::fflush(stream_);
    const long end = std::ftell(stream_);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    std::rewind(stream_);
    text.resize(std::fread(&text[0], 1, text.size(), stream_));
    std::fseek(stream_, 0, SEEK_END);
    return text;
}

int exit_status_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

RunStateTest::RunStateTest(USHORT columns, USHORT rows) : screen(columns, rows) {
    reset_run_records();
    reset_console();
    install_video_device(&screen);
}

RunStateTest::~RunStateTest() {
    install_video_device(nullptr);
    reset_console();
    reset_run_records();
}

std::time_t local_time(int year, int month, int day, int hours, int minutes, int seconds) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    t.tm_isdst = -1;
    return std::mktime(&t);
}
