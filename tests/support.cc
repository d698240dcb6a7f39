/*
 * Fixes the environment the tests run in and turns program output into strings they can compare. A
 * static initialiser resets the locale variables before the tests start. CapturedMessages points a
 * caller's stream variable at a scratch file and puts the old pointer back when destroyed, so it
 * must not outlive that variable. The free functions keep no state between calls: they convert
 * colour names, marked text and line breaks, or turn a thrown ProgramExit into a status.
 */
#include "support.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "text/real_text.h"

namespace {

// The tests run at code page 437 in the C.UTF-8 locale unless a test asks
// for another: the locale a developer works in must not change what they expect.
const bool kPlainLocale = [] {
#ifdef _WIN32
    _putenv("QV_CODEPAGE=");
#else
    // LC_ALL and LC_CTYPE outrank LANG, so they must go before the LANG value below can take
    // effect.
    for (const char* name : {"QV_CODEPAGE", "LC_ALL", "LC_CTYPE"}) unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
#endif
    return true;
}();

}  // namespace

// A scratch file of a random name in the temporary folder: std::tmpfile
// names its files from a counter on some C runtimes (the Windows one), so
// that tests run side by side take each other's.
std::FILE*& CapturedMessages::default_stream() { return message_stream; }

CapturedMessages::CapturedMessages(std::FILE*& stream)
    : target_(stream), saved_(stream), stream_(nullptr) {
    const char* dir = nullptr;
    // The first non-empty value wins, TMPDIR before TEMP before TMP. The last may still be empty,
    // so dir is tested again below.
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        if (!dir || !*dir) dir = std::getenv(name);
    std::random_device random;
    for (int attempt = 0; attempt < 8 && !stream_; ++attempt) {
        // The clock as well, where a runtime's random device repeats itself.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::string(dir && *dir ? dir : ".") + "/qv-messages-" + std::to_string(random()) +
                "-" + std::to_string(now) + ".txt";
        // Binary mode keeps byte counts exact, which text() needs when it sizes its buffer from
        // ftell.
        stream_ = std::fopen(path_.c_str(), "w+b");
    }
    EXPECT_NE(nullptr, stream_) << "cannot make " << path_;
    if (!stream_) stream_ = saved_;  // the messages are then not captured, and the test fails
    target_ = stream_;
}

CapturedMessages::~CapturedMessages() {
    // Restored before the close, so that the caller's variable is not left pointing at a closed
    // FILE.
    target_ = saved_;
    // Equal pointers mean that no scratch file was opened; the caller's own stream must stay open.
    if (stream_ != saved_) {
        std::fclose(stream_);
        std::remove(path_.c_str());
    }
}

std::string CapturedMessages::text() {
    std::fflush(stream_);
    const long end = std::ftell(stream_);
    std::string text(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    std::rewind(stream_);
    text.resize(std::fread(&text[0], 1, text.size(), stream_));
    // Returns to the end so that the next message is appended. C also requires a reposition
    // between reading and writing one stream.
    std::fseek(stream_, 0, SEEK_END);
    return text;
}

std::string colors(const std::string& runs) {
    static const char* const kNames[16] = {
        "black",     "blue",          "green",     "cyan",         "red",         "magenta",
        "brown",     "white",         "dark_grey", "light_blue",   "light_green", "light_cyan",
        "light_red", "light_magenta", "yellow",    "bright_white",
    };
    std::istringstream in(runs);
    std::string token, out;
    while (in >> token) {
        const size_t star = token.find('*');
        const std::string name = token.substr(0, star);
        const int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        if (name == "default") {
            out.append(static_cast<size_t>(count), '-');
            continue;
        }
        int index = 0;
        while (index < 16 && name != kNames[index]) ++index;
        EXPECT_LT(index, 16) << "no colour named " << name;
        // "yellow*2 white" gives "EE7". An unknown name leaves index at 16, and the mask then
        // keeps the lookup inside the digits.
        out.append(static_cast<size_t>(count), "0123456789ABCDEF"[index & 15]);
    }
    return out;
}

int exit_status_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return -1;
}

RunStateTest::RunStateTest(USHORT columns, USHORT rows) : screen(columns, rows) {}

const char kUsage[] =
    "QV (Quervan) Utility - Version 1.4 - 1/18/91\n\n"
    "Command Syntax:\n\n"
    "  QV [options] [filespec]\n\n"
    "  options:\n"
    "    /D - Sort Directory by Date (Default by File Name/Type)\n"
    "    /N - Show Newest Files Only\n"
    "    /F - Show Files Only (No Directories)\n"
    "    /S - Show Subdirectories Only (No Files)\n"
    "    /K - Show Size in Kbytes\n"
    "    /1 - 1 Column Display (File Names, Sizes, Date/Time, Attr)\n"
    "    /2 - 2 Column Display (File Names, Sizes, Date/Time)\n"
    "    /4 - 4 Column Display (File Names, Sizes) DEFAULT!!\n"
    "    /6 - 6 Column Display (File Names)\n"
    "    /C - Clear Screen before Display\n"
    "    /? - Help\n\n"
    "  filespec:\n"
    "    Optional - if omitted, current directory is displayed\n"
    "    Drive, directory name and filename wildcards may be used\n";

std::string marked(const RealText& text) {
    std::string out;
    bool in_exact = false;
    for (const RealChar& c : text) {
        // A bracket is written where exactness changes, so neighbours share one pair: a, exact b,
        // exact c, d gives "a[bc]d".
        if (c.exact != in_exact) out += c.exact ? "[" : "]";
        in_exact = c.exact;
        out += c.real;
    }
    if (in_exact) out += "]";
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line end adds no extra line: "a\n" and "a" both give one line, while "a\n\nb" gives
    // three.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
