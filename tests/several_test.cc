// Several filespec arguments, as a shell hands them over: the whole run on
// the in-memory disk, its text as plain text writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/run.h"
#include "doubles/allocation_count.h"
#include "doubles/memory_disk.h"
#include "doubles/read_screen.h"
#include "platform/plain_text.h"
#include "support.h"

namespace {

using Entry = MemoryDisk::Entry;

const USHORT kDay = pack_date(2026, 12, 30);

class SeveralTest : public RunStateTest {
protected:
    SeveralTest() {
        disk.current_dir = "tmp\\ck";
        disk.label = "WORK";
        disk.units_available = 10;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "f1", "f2"})
            disk.add("C:\\tmp\\ck", Entry{name, 0x20, kDay, 0, 10, 512});
        disk.add_directory("C:\\tmp\\ck", "sub1", kDay);
        disk.add("C:\\tmp\\ck\\sub1", Entry{"inner1.c", 0x20, kDay, 0, 1, 512});
        disk.add_directory("C:\\tmp\\ck", "sub2", kDay);
        disk.add("C:\\tmp\\ck\\sub2", Entry{"inner2.h", 0x20, kDay, 0, 2, 512});
        disk.add("C:\\tmp\\ck\\a", Entry{"x.txt", 0x20, kDay, 0, 3, 512});
        disk.add("C:\\tmp\\ck\\b", Entry{"y.txt", 0x20, kDay, 0, 4, 512});
    }

    // Runs qv with `args` in plain text; the status, the text in *text.
    int run(std::vector<std::string> args, std::string* text) {
        text->clear();
        PlainText plain(TextSink(text), PlainColors::dropped, cp437_utf8_glyphs(), kDefaultColumns);
        return run_on(plain, args);
    }

    // The same on plain text written straight, as the program writes it
    // with no terminal; *lines: the lines it took.
    int run_straight(std::vector<std::string> args, std::string* text) {
        text->clear();
        PlainText plain(TextSink(text), PlainColors::dropped, cp437_utf8_glyphs(), 80);
        return run_on(plain, args);
    }

    int run_on(VideoDevice& on, std::vector<std::string> args) {
        args.insert(args.begin(), "qv");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        FileSystem files(disk, code_page_437());
        RunState state(on, files);
        return run_program(state, static_cast<int>(argv.size()), argv.data());
    }

    MemoryDisk disk;
    CapturedMessages messages;
    CapturedMessages errors{error_stream};
};

// The filespec that the header of `text` shows, whole however many lines
// it takes; empty where there is no header.
std::string header_filespec(const std::string& text) {
    const std::size_t start = text.find("Filespec: ");
    const std::size_t rule = text.find("\xE2\x94\x80");
    if (start == std::string::npos || rule == std::string::npos || rule < start) return "";
    std::string filespec = text.substr(start + 10, rule - start - 10);
    filespec.erase(std::remove(filespec.begin(), filespec.end(), '\n'), filespec.end());
    return filespec;
}

const char kRule1[] = "─────────────────────────────────────────────";
const char kFree[] = "40,960 Free";

std::string summary(const char* files, const char* used, const char* alloc) {
    return std::string(files) + " Files,  " + used + " Used,  " + alloc + " Alloc,  " + kFree;
}

// The calls of `kind` ("look", "read", ...) among the disk's calls as take_calls gives them.
std::size_t calls_of(const std::string& calls, const std::string& kind) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < calls.size();) {
        if (calls.compare(at, kind.size() + 1, kind + " ") == 0) ++count;
        const std::size_t end = calls.find('|', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return count;
}

// What `*.txt` expands to is one listing, the entries in its own order.
TEST_F(SeveralTest, NamesOfOneDirectoryAreOneListing) {
    // The plain text starts at the header: the empty line above it is never written.
    const std::string listing =
        std::string() + "Vol: WORK   Filespec: C:\\tmp\\ck\\a.txt;b.txt;c.txt\n" + kRule1 + "\n" +
        "a        txt     10 12/30/2026 00:00:00 ---A\n"
        "b        txt     10 12/30/2026 00:00:00 ---A\n"
        "c        txt     10 12/30/2026 00:00:00 ---A\n" +
        kRule1 + "\n" + summary("3", "30", "1,536") + "\n";
    std::string text;
    EXPECT_EQ(0, run({"/1", "a.txt", "b.txt", "c.txt"}, &text));
    EXPECT_EQ(listing, text);
    EXPECT_EQ("", messages.text());
    // In another order: the header names them so, the rows stay sorted.
    EXPECT_EQ(0, run({"c.txt", "/1", "a.txt", "b.txt"}, &text));
    EXPECT_NE(std::string::npos, text.find("Filespec: C:\\tmp\\ck\\c.txt;a.txt;b.txt\n")) << text;
    EXPECT_NE(std::string::npos, text.find("a        txt     10 12/30/2026 00:00:00 ---A\n"
                                           "b        txt"))
        << text;
}

// Named directories are listed after the gathered names, each whole, in
// the order given; names in two directories are two listings; a name
// given twice is listed once, and a pattern that meets it again too.
TEST_F(SeveralTest, WhichListingsComeAndInWhatOrder) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> headers;  // in order
        std::vector<std::string> summaries;
    } cases[] = {
        {{"/6", "sub1", "sub2"},
         {"C:\\tmp\\ck\\sub1\\*.*", "C:\\tmp\\ck\\sub2\\*.*"},
         {summary("1", "1", "512"), summary("1", "2", "512")}},
        {{"f1", "sub1", "f2"},
         {"C:\\tmp\\ck\\f1;f2", "C:\\tmp\\ck\\sub1\\*.*"},
         {summary("2", "20", "1,024"), summary("1", "1", "512")}},
        {{"a/x.txt", "b/y.txt"},
         {"C:\\tmp\\ck\\a\\x.txt", "C:\\tmp\\ck\\b\\y.txt"},
         {summary("1", "3", "512"), summary("1", "4", "512")}},
        {{"a.txt", "a.txt", "*.txt"}, {"C:\\tmp\\ck\\a.txt;*.txt"}, {summary("3", "30", "1,536")}},
        {{"./a.txt", "../ck/b.txt"}, {"C:\\tmp\\ck\\a.txt;b.txt"}, {summary("2", "20", "1,024")}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        std::string text;
        EXPECT_EQ(0, run(c.args, &text)) << joined;
        std::size_t at = 0;
        for (std::size_t i = 0; i < c.headers.size(); ++i) {
            at = text.find("Vol: WORK   Filespec: " + c.headers[i] + "\n", at);
            ASSERT_NE(std::string::npos, at) << joined << "\n" << text;
            at = text.find(c.summaries[i] + "\n", at);
            ASSERT_NE(std::string::npos, at) << joined << "\n" << text;
        }
        EXPECT_EQ(c.headers.size(),
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), 'V')))
            << joined << "\n"
            << text;
    }
}

// One directory is one listing however it is spelled: doubled separators,
// "." on the way, another case reached by the name it shows; each entry
// once, and the header in the spelling of the argument that came first.
TEST_F(SeveralTest, SpellingsOfOneDirectoryAreOneListing) {
    struct Case {
        std::vector<std::string> args;
        const char* filespec;
    } cases[] = {
        {{"/1", "a/x.txt", "a//x.txt", "./a/x.txt", "A/x.txt"}, "C:\\tmp\\ck\\a\\x.txt"},
        {{"/1", "A/x.txt", "a/x.txt", "../ck/a/x.txt"}, "C:\\tmp\\ck\\A\\x.txt"},
        {{"/1", "a//x.txt", "a/x.txt"}, "C:\\tmp\\ck\\a\\\\x.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filespec);
        std::string text;
        EXPECT_EQ(0, run(c.args, &text));
        const std::string listing = std::string("Vol: WORK   Filespec: ") + c.filespec + "\n" +
                                    kRule1 + "\n" +
                                    "x        txt      3 12/30/2026 00:00:00 ---A\n" + kRule1 +
                                    "\n" + summary("1", "3", "512") + "\n";
        EXPECT_EQ(listing, text);
    }
}

// The include list with names given again and again: each once, in the
// order first given, cut before the name that would pass 259 characters,
// and whole where no other name follows one that fits.
TEST_F(SeveralTest, TheHeaderNamesEachNameOnceHoweverOftenGiven) {
    std::vector<std::string> args = {"/6"};
    for (int i = 0; i < 60; ++i) {
        const std::string name = "n" + std::to_string(1000 + i) + ".dat";
        disk.add("C:\\tmp\\ck", Entry{name, 0x20, kDay, 0, 1, 1});
        args.push_back(name);
        args.push_back(name);
        args.push_back("n1000.dat");
    }
    // "C:\tmp\ck\" and 24 names of 9 characters fill 249; the 25th would pass.
    std::string expected = "C:\\tmp\\ck\\n1000.dat";
    for (int i = 1; i < 24; ++i) expected += ";n" + std::to_string(1000 + i) + ".dat";
    expected += ";...";
    // Plain text written straight: the header is one line.
    std::string text;
    EXPECT_EQ(0, run_straight(args, &text));
    EXPECT_NE(std::string::npos, text.find("Filespec: " + expected + "\n")) << text.substr(0, 400);
    EXPECT_NE(std::string::npos, text.find("60 Files,  60 Used")) << text;

    // The last name that fits, given again after itself and after the
    // first: nothing follows it, so no ";...".
    const std::string long_name(243, 'n');
    disk.add("C:\\tmp\\ck", Entry{long_name, 0x20, kDay, 0, 1, 1});
    EXPECT_EQ(0, run_straight({"/6", "a.txt", long_name, "a.txt", long_name}, &text));
    EXPECT_NE(std::string::npos, text.find("Filespec: C:\\tmp\\ck\\a.txt;" + long_name + "\n"))
        << text.substr(0, 400);
}

// A few names are looked up each by its name, and their directory is not
// read; many are told by one read of it (the read says which are no
// directory), and patterns there share one read.
TEST_F(SeveralTest, ManyNamesOfOneDirectoryTakeOneReadOfIt) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("p" + std::to_string(100 + i) + ".gz");
        disk.add("C:\\tmp\\ck\\man1", Entry{names.back(), 0x20, kDay, 0, 1, 1});
    }
    struct Case {
        std::vector<std::string> args;
        std::size_t reads, looks;  // of man1, and of its entries
    } cases[] = {
        {{"man1/p100.gz", "man1/p101.gz"}, 0, 4},  // asked whether a directory, then listed
        {{"man1/p10*", "man1/p11*"}, 1, 20},
        {{"man1/p10*"}, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.args.size()));
        std::string text;
        disk.calls.clear();
        EXPECT_EQ(0, run(c.args, &text));
        const std::string calls = disk.take_calls();
        EXPECT_EQ(c.reads, calls_of(calls, "read")) << calls;
        EXPECT_EQ(c.looks, calls_of(calls, "look")) << calls;
    }
    // All 40 by name: one read tells that none is a directory; each is looked up once, to be
    // listed.
    std::vector<std::string> args = {"/6"};
    for (const std::string& name : names) args.push_back("man1/" + name);
    std::string text;
    disk.calls.clear();
    EXPECT_EQ(0, run(args, &text));
    const std::string calls = disk.take_calls();
    EXPECT_EQ(1u, calls_of(calls, "read")) << calls;
    EXPECT_EQ(40u, calls_of(calls, "look")) << calls;
    EXPECT_NE(std::string::npos, text.find("40 Files,  40 Used")) << text;
}

// Thousands of directories of one name each: each listing costs what it
// costs alone, so ten times as many cost ten times as much, counted in the
// calls the disk answers, the entries it reads, the bytes and lines
// written and the memory asked for.
TEST_F(SeveralTest, ManyOneNameDirectoriesCostEachTheSame) {
    struct Cost {
        std::size_t calls, bytes, lines, allocated;
    };
    const auto cost_of = [this](int count) {
        disk = MemoryDisk{};
        disk.current_dir = "w";
        disk.label = "WORK";
        disk.units_available = 10;
        std::vector<std::string> args = {"/1"};
        char name[16];
        for (int i = 0; i < count; ++i) {
            std::snprintf(name, sizeof name, "d%05d", i);
            disk.add(std::string("C:\\w\\") + name, Entry{"x.txt", 0x20, kDay, 0, 1, 1});
            args.push_back(std::string(name) + "/x.txt");
        }
        std::string text;
        text.reserve(std::size_t(count) * 400);
        disk.calls.clear();
        disk.calls.reserve(std::size_t(count) * 8);
        disk.entries_read = 0;
        const std::size_t before = bytes_allocated();
        EXPECT_EQ(0, run_straight(args, &text));
        const std::size_t allocated = bytes_allocated() - before;
        EXPECT_EQ(static_cast<std::size_t>(count),
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), 'V')));
        const std::string calls = disk.take_calls();
        return Cost{static_cast<std::size_t>(std::count(calls.begin(), calls.end(), '|')) +
                        static_cast<std::size_t>(disk.entries_read),
                    text.size(),
                    static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                    allocated};
    };
    const Cost thousand = cost_of(1000), two_thousand = cost_of(2000),
               ten_thousand = cost_of(10000);
    // A thousand more directories cost a thousand times what one does, and
    // 9,000 more 9,000 times (past the directories held from the start,
    // which walk there once: the others walk again to be listed).
    EXPECT_EQ((two_thousand.calls - thousand.calls) * 9, ten_thousand.calls - thousand.calls);
    EXPECT_EQ((two_thousand.bytes - thousand.bytes) * 9, ten_thousand.bytes - thousand.bytes);
    EXPECT_EQ((two_thousand.lines - thousand.lines) * 9, ten_thousand.lines - thousand.lines);
    // And one costs a few calls: its walks and identity, its name asked
    // twice, its label and its free space.
    EXPECT_LE(ten_thousand.calls - two_thousand.calls, 8000u * 9);
    // Memory grows in steps (tables double), never with the square.
    EXPECT_LT(ten_thousand.allocated, 12 * thousand.allocated)
        << thousand.allocated << " " << ten_thousand.allocated;
    EXPECT_GT(ten_thousand.allocated, 5 * thousand.allocated);
}

// An argument that names nothing is said at its place, as a line of the
// listing; the others are listed, and the run ends with status 1.
TEST_F(SeveralTest, WhatNamesNothingIsSaidAndTheRestGoOn) {
    std::string text;
    EXPECT_EQ(1, run({"/1", "a.txt", "nothere.txt", "b.txt", "nodir/x", "C:\\..", "sub2"}, &text));
    EXPECT_EQ("", messages.text());  // nothing on standard output but the listing
    const std::string expected_start =
        "nothere.txt: ERROR_NO_MORE_FILES\n"
        "\n"
        "Vol: WORK   Filespec: C:\\tmp\\ck\\a.txt;b.txt\n";
    EXPECT_EQ(expected_start, text.substr(0, expected_start.size()));
    const std::size_t missing_dir = text.find("\nnodir/x: ERROR_PATH_NOT_FOUND\n");
    const std::size_t invalid = text.find("\nC:\\..: Invalid path\n");
    const std::size_t named = text.find("Filespec: C:\\tmp\\ck\\sub2\\*.*");
    ASSERT_NE(std::string::npos, missing_dir) << text;
    ASSERT_NE(std::string::npos, invalid) << text;
    ASSERT_NE(std::string::npos, named) << text;
    EXPECT_LT(missing_dir, invalid);
    EXPECT_LT(invalid, named);
    // A directory whose arguments all fail gets no listing.
    EXPECT_EQ(std::string::npos, text.find("Filespec: C:\\tmp\\ck\\nodir")) << text;
}

// Two names that both show as '?' are two entries; one real name is one.
TEST_F(SeveralTest, OneRealNameIsOneEntry) {
    disk.add("C:\\tmp\\ck", Entry{"\xD0\xB6.txt", 0x20, kDay, 0, 5, 512});  // ж.txt
    disk.add("C:\\tmp\\ck", Entry{"\xD1\x8F.txt", 0x20, kDay, 0, 6, 512});  // я.txt
    std::string text;
    EXPECT_EQ(0, run({"/1", "\xD0\xB6.txt", "\xD1\x8F.txt", "\xD0\xB6.txt"}, &text));
    EXPECT_NE(std::string::npos, text.find("Filespec: C:\\tmp\\ck\\?.txt\n")) << text;
    EXPECT_NE(std::string::npos, text.find(summary("2", "11", "1,024"))) << text;
}

// 300 names: the header is cut at a whole name with ";...", the table
// holds all 300.
TEST_F(SeveralTest, ManyNamesCutTheHeaderNotTheTable) {
    std::vector<std::string> args = {"/6"};
    for (int i = 0; i < 300; ++i) {
        const std::string name = "n" + std::to_string(1000 + i) + ".dat";
        disk.add("C:\\tmp\\ck", Entry{name, 0x20, kDay, 0, 1, 1});
        args.push_back(name);
    }
    std::string text;
    EXPECT_EQ(0, run(args, &text));
    const std::string filespec = header_filespec(text);
    EXPECT_LE(filespec.size(), 259u);
    EXPECT_GT(filespec.size(), 250u);
    EXPECT_EQ(";...", filespec.substr(filespec.size() - 4));
    EXPECT_EQ("C:\\tmp\\ck\\n1000.dat;n1001.dat;", filespec.substr(0, 30));
    // Whole names only: the piece before ";..." is one of them.
    const std::size_t last = filespec.rfind(';', filespec.size() - 5);
    EXPECT_EQ(9u, filespec.size() - 4 - last - 1) << filespec;
    EXPECT_NE(std::string::npos, text.find("300 Files,  300 Used,  300 Alloc")) << text;
}

// Every name the shell hands over is listed, however many: only what a
// pattern brings is bounded by the limit.
TEST_F(SeveralTest, NamesAreNeverBoundedByTheLimit) {
    std::vector<std::string> names;
    for (int i = 0; i < 2500; ++i) {
        names.push_back("n" + std::to_string(10000 + i));
        disk.add("C:\\tmp\\ck", Entry{names.back(), 0x20, kDay, 0, 1, 1});
    }
    for (int i = 0; i < 2001; ++i)
        disk.add("C:\\tmp\\ck", Entry{"p" + std::to_string(10000 + i), 0x20, kDay, 0, 1, 1});
    std::vector<std::string> args = {"/6"};
    args.insert(args.end(), names.begin(), names.end());
    std::string text;
    EXPECT_EQ(0, run(args, &text));
    EXPECT_NE(std::string::npos, text.find("2,500 Files,  2,500 Used")) << text.substr(0, 300);
    EXPECT_EQ("", errors.text());
    // A pattern among the names: what it brings is bounded as a scan is.
    args.push_back("p*");
    EXPECT_EQ(1, run(args, &text));
    EXPECT_NE(std::string::npos, text.find("p*: Undefined Error 1000\n")) << text.substr(0, 300);
    EXPECT_EQ("qv: more than 2000 entries; --limit=N lists up to N, --limit=0 all\n",
              errors.text());
}

// A failing argument's line after a listing is set off from it by an
// empty line, as a listing is; after another message it is not.
TEST_F(SeveralTest, AFailingArgumentAfterAListingIsSetOff) {
    std::string text;
    EXPECT_EQ(1, run({"/6", "a.txt", "a\\nothere.txt", "b\\nothere.txt"}, &text));
    EXPECT_NE(std::string::npos, text.find(" Free\n\na\\nothere.txt: ERROR_NO_MORE_FILES\n"
                                           "b\\nothere.txt: ERROR_NO_MORE_FILES\n"))
        << text;
}

// A header of 259 characters is whole; one more, and the last name gives
// way to ";...".
TEST_F(SeveralTest, TheHeaderHoldsExactly259Characters) {
    const std::string prefix = "C:\\tmp\\ck\\a.txt;";  // 16 characters
    struct Case {
        std::size_t length;  // of the second name
        std::string filespec;
    } cases[] = {
        {243, prefix + std::string(243, 'n')},
        {244, "C:\\tmp\\ck\\a.txt;..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'n');
        disk.add("C:\\tmp\\ck", Entry{name, 0x20, kDay, 0, 1, 1});
        std::string text;
        EXPECT_EQ(0, run({"/6", "a.txt", name}, &text));
        EXPECT_EQ(c.filespec, header_filespec(text));
        EXPECT_NE(std::string::npos, text.find("2 Files,  11 Used")) << text;
    }
}

// More entries than the limit: the design's error, a hint on standard
// error after it, status 1; --limit=N lifts it, 0 lifts it all.
TEST_F(SeveralTest, TheLimitOfAListing) {
    for (int i = 0; i < 6000; ++i)
        disk.add("C:\\big", Entry{"f" + std::to_string(100000 + i), 0x20, kDay, 0, 1, 1});
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* said;  // on standard output
        const char* hint;
        const char* summary_start;
    } cases[] = {
        {{"C:\\big"},
         1,
         "Undefined Error 1000",
         "qv: more than 2000 entries; --limit=N lists up to N, --limit=0 all\n",
         nullptr},
        {{"--limit=5000", "C:\\big"},
         1,
         "Undefined Error 1000",
         "qv: more than 5000 entries; --limit=N lists up to N, --limit=0 all\n",
         nullptr},
        {{"--limit=6000", "C:\\big"}, 0, "", "", "6,000 Files,  6,000 Used"},
        {{"--limit=0", "C:\\big"}, 0, "", "", "6,000 Files,  6,000 Used"},
        {{"--limit=1", "C:\\big"},
         1,
         "Undefined Error 1000",
         "qv: more than 1 entry; --limit=N lists up to N, --limit=0 all\n",
         nullptr},
        // Among several: a line of the listing, the others go on.
        {{"C:\\big", "C:\\tmp\\ck\\sub1"},
         1,
         "",
         "qv: more than 2000 entries; --limit=N lists up to N, --limit=0 all\n",
         "1 Files,  1 Used"},
    };
    for (const Case& c : cases) {
        CapturedMessages said;
        CapturedMessages hint(error_stream);
        std::string text;
        EXPECT_EQ(c.status, run(c.args, &text)) << c.args.size();
        EXPECT_EQ(c.said, said.text());
        EXPECT_EQ(c.hint, hint.text());
        if (c.summary_start) {
            EXPECT_NE(std::string::npos, text.find(c.summary_start)) << text;
        }
        if (c.args.size() == 2 && c.args[1] == "C:\\tmp\\ck\\sub1") {
            EXPECT_NE(std::string::npos, text.find("C:\\big: Undefined Error 1000\n")) << text;
        }
    }
}

// Past 65,535 entries (a 16-bit count would wrap, and the plain-text
// screen would run out of rows): every one listed, sorted, the figures right.
TEST_F(SeveralTest, SeventyThousandEntriesWithNoLimit) {
    const int kCount = 70000;
    for (int i = kCount - 1; i >= 0; --i)
        disk.add("C:\\huge", Entry{"e" + std::to_string(100000 + i), 0x20, kDay, 0, 2, 4});
    std::string text;
    EXPECT_EQ(0, run({"/1", "--limit=0", "C:\\huge"}, &text));
    // The header, the rules, the rows and the summary.
    EXPECT_EQ(static_cast<std::size_t>(kCount + 4),
              static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    const std::size_t first = text.find("e100000 ");
    const std::size_t last = text.find("e169999 ");
    ASSERT_NE(std::string::npos, first);
    ASSERT_NE(std::string::npos, last);
    EXPECT_LT(first, last);  // sorted, though the directory gave them backwards
    EXPECT_NE(std::string::npos, text.find("70,000 Files,  140,000 Used,  280,000 Alloc"))
        << text.substr(text.size() - 200);
}

// On a terminal the lines of the later listings and the messages count for
// the pause as they come: no row scrolls away unseen.
// A screen that notes, at each key, how many of the disk's directories
// the program holds open.
class HoldWatchingScreen : public ReadScreen {
public:
    HoldWatchingScreen(USHORT rows, const MemoryDisk& disk) : ReadScreen(80, rows), disk_(disk) {}
    bool read_key(KBDKEYINFO* key) override {
        held_at_keys.push_back(disk_.directories_open);
        return ReadScreen::read_key(key);
    }
    std::vector<int> held_at_keys;

private:
    const MemoryDisk& disk_;
};

// While the user reads a screenful, nothing of a directory is held open,
// not even of one whose listing is still to come.
TEST_F(SeveralTest, NoDirectoryIsHeldAtAPause) {
    for (const char* sub : {"sub1", "sub2"})
        for (int i = 0; i < 30; ++i)
            disk.add(std::string("C:\\tmp\\ck\\") + sub, Entry{"f" + std::to_string(10 + i)});
    HoldWatchingScreen shown(10, disk);
    EXPECT_EQ(0, run_on(shown, {"/1", "sub1\\f10", "sub2\\f10", "sub1", "sub2"}));
    ASSERT_FALSE(shown.held_at_keys.empty());
    for (const int held : shown.held_at_keys) EXPECT_EQ(0, held);
}

TEST_F(SeveralTest, ThePauseCountsOnAcrossTheListings) {
    for (int i = 0; i < 30; ++i) {
        disk.add("C:\\tmp\\ck\\sub1", Entry{"one" + std::to_string(10 + i), 0x20, kDay, 0, 1, 1});
        disk.add("C:\\tmp\\ck\\sub2", Entry{"two" + std::to_string(10 + i), 0x20, kDay, 0, 1, 1});
    }
    for (USHORT rows : {USHORT{10}, USHORT{25}}) {
        ReadScreen shown(80, rows);
        EXPECT_EQ(1, run_on(shown, {"/1", "sub1", "nothere", "sub2"}));
        shown.pages.push_back(shown.shown());
        EXPECT_EQ(std::vector<std::string>{}, shown.lost_unseen) << rows;
        std::string seen;
        for (const auto& page : shown.pages)
            for (const std::string& row : page) seen += row + "\n";
        for (const char* line : {"nothere: ERROR_NO_MORE_FILES", "one39", "two10", "two39",
                                 "Filespec: C:\\tmp\\ck\\sub2\\*.*"})
            EXPECT_NE(std::string::npos, seen.find(line)) << rows << " " << line;
        // A prompt shows at a pause only, never left on a line of the listing.
        EXPECT_EQ(std::string::npos, shown.pages.back().back().find("Press")) << rows;
    }
}

}  // namespace
