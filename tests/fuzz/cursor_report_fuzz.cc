// Any bytes after the position query: a report read is one that is there,
// with the numbers its digits say; where none is whole yet, one may still
// come, and it begins at the last ESC; and a report made of any two numbers
// reads back as them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/keys.h"

namespace {

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "cursor_report_fuzz: %s\n", what);
    std::abort();
}

// The value of 1 to 5 digits from `from` up to `end`, or -1.
int digits_value(const std::string& s, std::size_t from, std::size_t end) {
    if (end <= from || end - from > 5) return -1;
    int value = 0;
    for (std::size_t i = from; i < end; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// The whole report `r` read from `bytes`, checked against the bytes.
void check_whole(const char* bytes, std::size_t size, const CursorReport& r) {
    check(r.length >= 6 && static_cast<std::size_t>(r.length) <= size, "a report's length");
    const std::string s(bytes, static_cast<std::size_t>(r.length));
    const std::size_t semicolon = s.find(';');
    check(s.compare(0, 2, "\x1b[") == 0 && s.back() == 'R' && semicolon != std::string::npos,
          "a report is ESC [ row ; column R");
    check(digits_value(s, 2, semicolon) == r.row, "the row its digits say");
    check(digits_value(s, semicolon + 1, s.size() - 1) == r.column, "the column its digits say");
    for (std::size_t m = 0; m < s.size(); ++m)
        check(read_cursor_report(bytes, m).length == -1, "a report's start undecided");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string input(bytes, size);

    const CursorReport r = read_cursor_report(bytes, size);
    check(r.length >= -1, "a length of -1 or more");
    if (r.length > 0) check_whole(bytes, size, r);
    if (r.length < 0) {
        // The bytes so far begin a report: some ending makes it whole.
        bool completes = false;
        for (const char* ending : {"\x1b[1;1R", "[1;1R", "1;1R", ";1R", "1R", "R"}) {
            const std::string whole = input + ending;
            completes = completes || read_cursor_report(whole.data(), whole.size()).length ==
                                         static_cast<int>(whole.size());
        }
        check(completes, "an undecided start that no ending completes");
    }
    if (r.length == 0) {
        const std::string more = input + "1;1R";
        check(read_cursor_report(more.data(), more.size()).length == 0, "none, then one");
    }

    std::size_t at = 0;
    const CursorReport found = find_cursor_report(bytes, size, &at);
    if (found.length > 0) {
        check(at < size, "found within the bytes");
        check_whole(bytes + at, size - at, found);
        for (std::size_t i = 0; i < at; ++i)
            check(read_cursor_report(bytes + i, size - i).length == 0, "an earlier report passed");
    } else {
        check(found.length == 0, "found none or one");
        for (std::size_t i = 0; i < size; ++i)
            check(read_cursor_report(bytes + i, size - i).length <= 0, "a report not found");
    }

    // A report begun at the end: from the last ESC on, a start undecided.
    const std::size_t begun = begun_report_at(bytes, size);
    check(begun <= size, "a begun report within the bytes");
    const std::size_t last_esc = input.rfind('\x1b');
    if (begun < size) {
        check(begun == last_esc, "a report begun at the last ESC");
        check(read_cursor_report(bytes + begun, size - begun).length == -1,
              "a begun report undecided");
    } else if (last_esc != std::string::npos) {
        check(read_cursor_report(bytes + last_esc, size - last_esc).length >= 0,
              "a start undecided not taken for begun");
    }

    // Any two numbers, after keys typed before (no Esc among them) and
    // before whatever follows.
    if (size >= 4) {
        const int row = 1 + (data[0] | data[1] << 8) % 99999;
        const int column = 1 + (data[2] | data[3] << 8) % 99999;
        const std::string report =
            "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R";
        std::string typed = input.substr(4, size / 2);
        for (char& c : typed)
            if (c == '\x1b') c = 'x';
        const std::string stream = typed + report + input;
        const CursorReport back = find_cursor_report(stream.data(), stream.size(), &at);
        check(back.length == static_cast<int>(report.size()) && at == typed.size(),
              "a report made is found where it was put");
        check(back.row == row && back.column == column, "a report made reads back its numbers");
    }
    return 0;
}
