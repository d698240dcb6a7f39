// The directory scan, on a disk in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "core/records.h"
#include "doubles/memory_disk.h"
#include "exit/exit.h"
#include "platform/os2types.h"
#include "support.h"
#include "text/real_text.h"

namespace {

using Entry = MemoryDisk::Entry;

const USHORT kJan2020 = pack_date(2020, 1, 15);

class ScanTest : public RunStateTest {
protected:
    // Scans `filespec` (as typed) over `on` (the disk in memory unless
    // told) into a new `catalog`, as `options` ask; where it fails, the
    // status the run ends with after it names the failure, else -1.
    int scan(const char* filespec) { return scan(typed_text_of(code_page_437(), filespec)); }
    int scan(const char* filespec, FileSystem& on) {
        return scan(typed_text_of(code_page_437(), filespec), on);
    }
    int scan(const RealText& filespec) { return scan(filespec, files); }
    int scan(const RealText& filespec, FileSystem& on) {
        catalog = Catalog{};
        set_filespec(catalog, shown_form(filespec), filespec);
        const USHORT rc = read_directory(on, options, &catalog);
        return rc == NO_ERROR ? -1 : exit_status_of([&] { report_os_error(rc); });
    }

    // The walks and reads the scan made, each ended by '|' (the lookups left out).
    std::string walks_and_reads() {
        std::string out;
        for (const std::string& call : disk.calls)
            if (call.compare(0, 5, "look ") != 0) out += call + "|";
        disk.calls.clear();
        return out;
    }

    // The stored records' 11-byte keys, in table order, each ended by '|'.
    std::string keys() const {
        std::string out;
        for (std::uint32_t i = 0; i < catalog.entry_count(); ++i)
            out += std::string(catalog.entries[i].name, 11) + "|";
        return out;
    }

    MemoryDisk disk;
    FileSystem files{disk, code_page_437()};
    CapturedMessages messages;
};

TEST_F(ScanTest, NameSplit) {
    struct Case {
        const char* found;
        const char* key;  // name (8) and ext (3)
    } cases[] = {
        {"README", "README     "},         {"A.C", "A       C  "},
        {"ABCDEFGHIJ", "ABCDEFGHIJ "},     {"LONGFILENAME.TXT", "LONGFILENAM"},
        {"SHORT.TEXTFILE", "SHORT   TEX"}, {"A.BCD.E", "A       ECD"},
        {"lower.c", "lower   c  "},        {"ABCDEFGH.XYZ", "ABCDEFGHXYZ"},
        {"ABCDEFGHIJK.L", "ABCDEFGHIJK"},  // the dot is the 12th: the L is never read
    };
    for (const Case& c : cases) disk.add("C:\\T", Entry{c.found, 0x20, kJan2020, 0, 1, 1});
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    ASSERT_EQ(std::size(cases), catalog.entry_count());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].key, std::string(catalog.entries[i].name, 11)) << cases[i].found;
}

TEST_F(ScanTest, RecordCarriesSizeAttributesDateAndTime) {
    const ULONGLONG five_gib = 5ull << 30;
    disk.add("C:\\T", Entry{"BIG.DAT", 0x21, pack_date(2107, 12, 31), pack_time(23, 59, 58),
                            five_gib, five_gib + 4096});
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    ASSERT_EQ(1, catalog.entry_count());
    const DirEntry& e = catalog.entries[0];
    EXPECT_EQ(five_gib, std::uint64_t{e.file_size});
    EXPECT_EQ(0x21u, std::uint32_t{e.attributes});
    EXPECT_EQ(pack_date(2107, 12, 31), std::uint16_t{e.write_date});
    EXPECT_EQ(pack_time(23, 59, 58), std::uint16_t{e.write_time});
    EXPECT_EQ(0, std::memcmp(&e, &catalog.current_entry, sizeof e));
}

TEST_F(ScanTest, DotNamesAndFilteredEntriesArePassedOver) {
    for (const char* name : {".", "..", ".profile"})
        disk.add("C:\\T", Entry{name, 0x20, 0, 0, 7, 8});
    disk.add("C:\\T", Entry{".git", 0x10, 0, 0, 4096, 4096});
    disk.add("C:\\T", Entry{"FILE.TXT", 0x20, 0, 0, 100, 512});
    disk.add("C:\\T", Entry{"SUB", 0x10, 0, 0, 4096, 4096});
    disk.add("C:\\T", Entry{"HID.SYS", 0x27, 0, 0, 20, 512});
    struct Case {
        char filter;
        const char* keys;
        ULONGLONG size, alloc;
    } cases[] = {
        {'B', "FILE    TXT|SUB        |HID     SYS|", 120, 1024},
        {'F', "FILE    TXT|HID     SYS|", 120, 1024},
        {'S', "SUB        |", 0, 0},
    };
    for (const Case& c : cases) {
        options = RunOptions{};
        options.show_filter = c.filter;
        ASSERT_EQ(-1, scan("C:\\T\\*.*")) << c.filter;
        EXPECT_EQ(c.keys, keys()) << c.filter;
        EXPECT_EQ(c.size, catalog.total_size) << c.filter;
        EXPECT_EQ(c.alloc, catalog.total_alloc) << c.filter;
    }
}

// Which entries a last segment lists: the entry it names exactly alone,
// else every name it matches case-blind over code page 437's letters; the
// dot names only when the segment begins with '.' itself, "." and ".."
// never; and the DOS forms that end in '.'. Sizes are powers of two, so the
// total tells which entries were stored.
TEST_F(ScanTest, NamesTheLastSegmentLists) {
    const struct {
        const char* name;
        USHORT attributes;
    } entries[] = {
        {".", 0x10},
        {"..", 0x10},
        {"a.txt", 0x20},
        {"A.TXT", 0x20},
        {"A.txt", 0x20},
        {"B.txt", 0x20},
        {"b.TXT", 0x20},
        {".bashrc", 0x22},
        {".profile", 0x22},
        {"NOTES", 0x20},
        {"NOTES.TXT", 0x20},
        {"caf\xC3\xA9.txt", 0x20},  // café.txt
        {"\xC3\x9C"
         "ber",
         0x20},  // Über
    };
    ULONGLONG size = 1;
    for (const auto& e : entries) {
        disk.add("C:\\T", Entry{e.name, e.attributes, 0, 0, size, size});
        size *= 2;
    }
    struct Case {
        const char* last;
        ULONGLONG total;  // the sum of the stored entries' sizes
    } cases[] = {
        {"a.txt", 4},           // a.txt alone, beside A.TXT and A.txt
        {"A.TXT", 8},           // A.TXT alone
        {"A.txt", 16},          // A.txt alone
        {"a.TXT", 4 + 8 + 16},  // none exactly: all three, case-blind
        {"b.txt", 32 + 64},     // none exactly: both
        {"a?txt", 4 + 8 + 16},  // a wildcard: every match
        {".bashrc", 128},
        {".*", 128 + 256},                                       // never "." and ".."
        {"*", 4 + 8 + 16 + 32 + 64 + 512 + 1024 + 2048 + 4096},  // no dot names
        {"NOTES.", 512},
        {"*.", 512 + 4096},     // the names without a dot: NOTES and über
        {"CAF\x90.TXT", 2048},  // CAFÉ.TXT finds café.txt
        {"\x81"
         "BER",
         4096},  // üBER finds Über
    };
    for (const Case& c : cases) {
        options = RunOptions{};
        const std::string filespec = std::string("C:\\T\\") + c.last;
        ASSERT_EQ(-1, scan(filespec.c_str())) << c.last << messages.text();
        EXPECT_EQ(c.total, catalog.total_size) << c.last;
    }
}

// Names beginning with '.' by the side's rule: hidden by their name (listed
// only when the last segment begins with '.'), or names like any other,
// hidden by their attribute alone; "." and ".." never, by either rule.
TEST_F(ScanTest, DotNamesByTheSidesRule) {
    const struct {
        const char* name;
        USHORT attributes;
    } entries[] = {
        {".", 0x10},      {"..", 0x10},   {".gitignore", 0x20}, {".env", 0x22},
        {"main.c", 0x20}, {".git", 0x10}, {"src", 0x10},
    };
    ULONGLONG size = 1;
    for (const auto& e : entries) {
        disk.add("C:\\T", Entry{e.name, e.attributes, 0, 0, size, size});
        size *= 2;
    }
    struct Case {
        bool hidden;
        const char* last;
        const char* keys;
        ULONGLONG total;  // the stored files' sizes: directories add none
    } cases[] = {
        {true, "*.*", "main    c  |src        |", 16},
        {true, "*", "main    c  |src        |", 16},
        {true, ".*", "        git|        env|        git|", 4 + 8},
        {true, ".env", "        env|", 8},
        {true, "*.c", "main    c  |", 16},
        {false, "*.*", "        git|        env|main    c  |        git|src        |", 4 + 8 + 16},
        {false, "*", "        git|        env|main    c  |        git|src        |", 4 + 8 + 16},
        {false, ".*", "        git|        env|        git|", 4 + 8},
        {false, ".env", "        env|", 8},
        {false, "*.c", "main    c  |", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + (c.hidden ? ", hidden by name" : ", listed"));
        options = RunOptions{};
        disk.dot_names_hidden = c.hidden;
        const std::string filespec = std::string("C:\\T\\") + c.last;
        ASSERT_EQ(-1, scan(filespec.c_str())) << messages.text();
        EXPECT_EQ(c.keys, keys());
        EXPECT_EQ(c.total, catalog.total_size);
    }
    // Listed, a hidden dot name keeps its attribute: the H is the file system's.
    options = RunOptions{};
    disk.dot_names_hidden = false;
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    ASSERT_EQ(5, catalog.entry_count());
    EXPECT_EQ(0x20u, std::uint32_t{catalog.entries[0].attributes});
    EXPECT_EQ(0x22u, std::uint32_t{catalog.entries[1].attributes});
}

// A directory part reached by the name it shows must be the only entry
// that shows so: дир and дом both show as ???, and ??? names neither.
TEST_F(ScanTest, AShownNameThatTwoEntriesShowNamesNeither) {
    disk.add_directory("C:\\", "\xD0\xB4\xD0\xB8\xD1\x80");  // дир
    disk.add("C:\\\xD0\xB4\xD0\xB8\xD1\x80", Entry{"IN-DIR.TXT", 0x20, 0, 0, 1, 1});
    struct Case {
        bool both;  // дом beside дир
        const char* filespec;
        int status;
        const char* message;
    } cases[] = {
        {false, "C:\\???\\*.*", -1, ""},
        {true, "C:\\???\\*.*", 1, "ERROR_PATH_NOT_FOUND"},
        {true, "C:\\???\\IN-DOM.TXT", 1, "ERROR_PATH_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filespec) + (c.both ? " beside two" : " beside one"));
        if (c.both) {
            disk.add_directory("C:\\", "\xD0\xB4\xD0\xBE\xD0\xBC");  // дом
            disk.add("C:\\\xD0\xB4\xD0\xBE\xD0\xBC", Entry{"IN-DOM.TXT", 0x20, 0, 0, 2, 2});
        }
        CapturedMessages captured;
        EXPECT_EQ(c.status, scan(c.filespec));
        EXPECT_EQ(c.message, captured.text());
        if (c.status == -1) {
            EXPECT_EQ("IN-DIR  TXT|", keys());
        }
    }
}

TEST_F(ScanTest, DirectoryWithOnlyItsDotEntriesGivesAnEmptyCatalogue) {
    disk.add_directory("C:\\", "EMPTY");
    EXPECT_EQ(-1, scan("C:\\EMPTY"));
    EXPECT_STREQ("C:\\EMPTY\\*.*", catalog.filespec);
    EXPECT_EQ(0, catalog.entry_count());
    EXPECT_EQ(0u, catalog.total_size);
    EXPECT_EQ("", messages.text());
}

TEST_F(ScanTest, TableHoldsExactly2000AndTheNextEndsTheRun) {
    // Passed-over entries between the counted ones do not count.
    disk.add("C:\\T", Entry{".", 0x10});
    disk.add("C:\\T", Entry{"..", 0x10});
    for (int i = 0; i < 2000; ++i) {
        disk.add("C:\\T", Entry{"F" + std::to_string(i), 0x20, 0, 0, 1, 1});
        if (i % 100 == 0) disk.add("C:\\T", Entry{"D" + std::to_string(i), 0x10});
        if (i % 150 == 0) disk.add("C:\\T", Entry{".dot" + std::to_string(i), 0x20});
    }
    options.show_filter = 'F';
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    EXPECT_EQ(2000, catalog.entry_count());
    EXPECT_EQ(2000u, catalog.total_size);
    EXPECT_EQ("F1999      ", std::string(catalog.entries[1999].name, 11));
    EXPECT_EQ("", messages.text());

    // The table is one block, made whole at the start and never grown past the limit.
    EXPECT_EQ(2000u, catalog.entries.capacity());
    disk.add("C:\\T", Entry{"ONEMORE", 0x20});
    options = RunOptions{};
    options.show_filter = 'F';
    EXPECT_EQ(1, scan("C:\\T\\*.*"));
    EXPECT_EQ("Undefined Error 1000", messages.text());
    EXPECT_EQ(2000, catalog.entry_count());
    EXPECT_EQ(2000u, catalog.entries.capacity());
}

TEST_F(ScanTest, TheRunEndsAtThe2001stEntryWithoutReadingTheRest) {
    for (int i = 0; i < 100000; ++i) disk.add("C:\\BIG", Entry{"F" + std::to_string(i)});
    EXPECT_EQ(1, scan("C:\\BIG\\*.*"));
    EXPECT_EQ("Undefined Error 1000", messages.text());
    EXPECT_EQ(2001, disk.entries_read);
}

TEST_F(ScanTest, TotalsLeaveOutDirectoriesAndTakeInHiddenAndSystemFiles) {
    const ULONGLONG five_gib = 5ull << 30;
    disk.add("C:\\T", Entry{"BIG.ISO", 0x20, 0, 0, five_gib, five_gib});
    disk.add("C:\\T", Entry{"HIDDEN", 0x22, 0, 0, 1000, 4096});
    disk.add("C:\\T", Entry{"SYSTEM", 0x24, 0, 0, 10, 4096});
    disk.add("C:\\T", Entry{"RDONLY", 0x01, 0, 0, 1, 512});
    disk.add("C:\\T", Entry{"SUBDIR", 0x10, 0, 0, 1u << 20, 1u << 20});
    disk.add("C:\\T", Entry{"HIDDIR", 0x12, 0, 0, 4096, 4096});
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    EXPECT_EQ(6, catalog.entry_count());
    EXPECT_EQ(five_gib + 1011, catalog.total_size);  // 5 GiB adds 5 GiB, not 1 GiB
    EXPECT_EQ(five_gib + 8704, catalog.total_alloc);
}

TEST_F(ScanTest, TotalsPastSixtyFourBitsDoNotWrap) {
    const ULONGLONG largest = ~0ull;
    const ULONGLONG sparse = (1ull << 63) - 1;
    for (const char* name : {"A", "B", "C"}) disk.add("C:\\T", Entry{name, 0x20, 0, 0, sparse, 0});
    disk.add("C:\\T", Entry{"D", 0x20, 0, 0, largest, largest});
    disk.add("C:\\T", Entry{"E", 0x20, 0, 0, largest, largest});
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    // Not summed modulo 2^64: the totals pass it.
    EXPECT_TRUE(3 * ByteTotal{sparse} + 2 * ByteTotal{largest} == catalog.total_size);
    EXPECT_TRUE(2 * ByteTotal{largest} == catalog.total_alloc);
}

TEST_F(ScanTest, NewestDate) {
    disk.add("C:\\T", Entry{".", 0x10, pack_date(2030, 1, 1)});  // passed over: no part
    disk.add("C:\\T", Entry{"OLD.TXT", 0x20, pack_date(2019, 12, 31), pack_time(23, 59, 58)});
    disk.add("C:\\T", Entry{"NEW.TXT", 0x20, pack_date(2021, 3, 2), pack_time(8, 0, 0)});
    disk.add("C:\\T", Entry{"SUB", 0x10, pack_date(2021, 11, 5), pack_time(1, 0, 0)});
    disk.add("C:\\T", Entry{"MID.TXT", 0x20, pack_date(2021, 10, 30), pack_time(23, 0, 0)});

    options.newest_only = 'N';
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    EXPECT_EQ(pack_date(2021, 11, 5), catalog.newest_date);  // the directory's
    EXPECT_STREQ("20211105", catalog.newest_key);

    options.newest_only = ' ';
    options = RunOptions{};
    ASSERT_EQ(-1, scan("C:\\T\\*.*"));
    EXPECT_EQ(0, catalog.newest_date);
    EXPECT_EQ(std::string(9, '\0'), std::string(catalog.newest_key, 9));
}

TEST_F(ScanTest, FilespecCompletion) {
    disk.add("C:\\", Entry{"ROOT.TXT"});
    disk.add_directory("C:\\", "WORK");
    disk.add("C:\\WORK", Entry{"README.TXT"});
    disk.add_directory("C:\\WORK", "SYS");
    disk.add("C:\\WORK", Entry{"S.TXT"});
    disk.add_directory("C:\\WORK", ".config");
    disk.add("C:\\WORK\\.config", Entry{"qv.conf"});
    disk.add("C:\\WORK\\.config", Entry{".hidden"});
    disk.add_directory("C:\\", "SRC");
    disk.add_directory("C:\\SRC", "SYS2");
    disk.add("C:\\SRC", Entry{"SETUP.C"});
    // A directory named like the files, delivered first and last.
    disk.add_directory("C:\\", "FIRST");
    disk.add_directory("C:\\FIRST", "OLD.TXT");
    disk.add("C:\\FIRST", Entry{"A.TXT"});
    disk.add("C:\\FIRST", Entry{"B.TXT"});
    disk.add_directory("C:\\", "LAST");
    disk.add("C:\\LAST", Entry{"A.TXT"});
    disk.add("C:\\LAST", Entry{"B.TXT"});
    disk.add_directory("C:\\LAST", "OLD.TXT");
    struct Case {
        const char* filespec;
        const char* walks;  // the directories walked into and read, each ended by '|'
        const char* completed;
        int status;
        const char* message;
        const char* keys;
    } cases[] = {
        {"C:\\", "start C:\\|read C:\\|", "C:\\*.*", -1, "",
         "ROOT    TXT|WORK       |SRC        |FIRST      |LAST       |"},
        // Found by its name, then searched in: the directory is not walked to again.
        {"C:\\WORK", "start C:\\|child C:\\WORK|read C:\\WORK|", "C:\\WORK\\*.*", -1, "",
         "README  TXT|SYS        |S       TXT|"},
        // A directory whose name begins with '.' is listed, its dot names left out.
        {"C:\\WORK\\.config",
         "start C:\\|child C:\\WORK|child C:\\WORK\\.config|read C:\\WORK\\.config|",
         "C:\\WORK\\.config\\*.*", -1, "", "qv      con|"},
        // Only "." and ".." are passed over as a first match.
        {"C:\\WORK\\.", "start C:\\|child C:\\WORK|", "C:\\WORK\\.", -1, "", ""},
        {"C:\\WORK\\S*", "start C:\\|child C:\\WORK|read C:\\WORK|", "C:\\WORK\\S*", -1, "",
         "SYS        |S       TXT|"},
        {"C:\\WORK\\*.TXT", "start C:\\|child C:\\WORK|read C:\\WORK|", "C:\\WORK\\*.TXT", -1, "",
         "README  TXT|S       TXT|"},
        // A name found by itself: the directory is not read.
        {"C:\\WORK\\README.TXT", "start C:\\|child C:\\WORK|", "C:\\WORK\\README.TXT", -1, "",
         "README  TXT|"},
        // A wildcard is never completed, whatever the first match is.
        {"C:\\SRC\\S???", "start C:\\|child C:\\SRC|read C:\\SRC|", "C:\\SRC\\S???", -1, "",
         "SYS2       |"},
        {"C:\\SR?", "start C:\\|read C:\\|", "C:\\SR?", -1, "", "SRC        |"},
        {"C:\\FIRST\\*.TXT", "start C:\\|child C:\\FIRST|read C:\\FIRST|", "C:\\FIRST\\*.TXT", -1,
         "", "OLD     TXT|A       TXT|B       TXT|"},
        {"C:\\LAST\\*.TXT", "start C:\\|child C:\\LAST|read C:\\LAST|", "C:\\LAST\\*.TXT", -1, "",
         "A       TXT|B       TXT|OLD     TXT|"},
        // No entry of that name: the names are matched, and none is.
        {"C:\\NONE", "start C:\\|read C:\\|", "C:\\NONE", 1, "ERROR_NO_MORE_FILES", ""},
    };
    for (const Case& c : cases) {
        options = RunOptions{};
        disk.calls.clear();
        CapturedMessages captured;
        FileSystem fresh(disk, code_page_437());  // handles counted from 1
        EXPECT_EQ(c.status, scan(c.filespec, fresh)) << c.filespec;
        EXPECT_EQ(c.walks, walks_and_reads()) << c.filespec;
        // Every search is closed: no handle the scan was given is still open.
        for (HDIR h = 1; h <= 3; ++h)
            EXPECT_EQ(ERROR_INVALID_HANDLE, fresh.find_close(h)) << c.filespec;
        EXPECT_STREQ(c.completed, catalog.filespec) << c.filespec;
        EXPECT_EQ(c.message, captured.text()) << c.filespec;
        if (c.status == -1) {
            EXPECT_EQ(c.keys, keys()) << c.filespec;
        }
    }
}

// A '?' that stands for a character code page 437 lacks is no wildcard: the
// directory that the argument named is completed and listed.
TEST_F(ScanTest, QuestionMarksThatStandForMissingCharactersAreNoWildcards) {
    disk.add_directory("C:\\", "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82");  // тест
    disk.add("C:\\\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", Entry{"INNER.TXT"});
    struct Case {
        const char* argument;  // UTF-8, as the command line gives it
        const char* completed;
        const char* keys;
    } cases[] = {
        {"C:\\\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", "C:\\????\\*.*", "INNER   TXT|"},  // C:\тест
        {"C:\\????", "C:\\????", "????       |"},  // typed: a wildcard
    };
    for (const Case& c : cases) {
        options = RunOptions{};
        RealText filespec;
        ASSERT_TRUE(resolve_full_path(files, real_text_of(code_page_437(), c.argument, false),
                                      FULL_PATH_CAPACITY, &filespec));
        EXPECT_EQ(-1, scan(filespec)) << c.argument;
        EXPECT_STREQ(c.completed, catalog.filespec) << c.argument;
        EXPECT_EQ(c.keys, keys()) << c.argument;
    }
}

TEST_F(ScanTest, SearchFailuresAreReported) {
    disk.add_directory("C:\\", "WORK");
    for (const char* name : {"A", "B", "C", "D"}) disk.add("C:\\WORK", Entry{name});
    using Call = MemoryDisk::Call;
    struct Case {
        const char* what;
        MemoryDisk::Failure failure;
        const char* message;
    } cases[] = {
        {"the second search's read", {Call::start_reading, 1, 5}, "ERROR_ACCESS_DENIED"},
        {"the first search's start", {Call::open_root, 1, 26}, "ERROR_NOT_DOS_DISK"},
        {"the first search's lookup", {Call::look_up, 1, 108}, "ERROR_DRIVE_LOCKED"},
        {"an entry read", {Call::next_entry, 4, 31}, "Undefined Error 31"},
    };
    for (const Case& c : cases) {
        options = RunOptions{};
        MemoryDisk failing = disk;
        failing.failures = {c.failure};
        FileSystem failing_files(failing, code_page_437());
        CapturedMessages captured;
        EXPECT_EQ(1, scan("C:\\WORK", failing_files)) << c.what;
        EXPECT_EQ(c.message, captured.text()) << c.what;
    }
}

// A disk that notes whether the entry table of `watched` was there when
// each search began.
class TableWatchingDisk : public MemoryDisk {
public:
    explicit TableWatchingDisk(const Catalog& catalog) : watched(catalog) {}
    const Catalog& watched;
    std::vector<bool> table_at_search;
    USHORT open_root(const PathRoot& root, const std::string& root_text,
                     std::unique_ptr<Directory>* start) override {
        table_at_search.push_back(watched.entries.capacity() != 0);
        return MemoryDisk::open_root(root, root_text, start);
    }
};

TEST_F(ScanTest, TheTableIsObtainedBeforeTheFirstSearch) {
    struct Case {
        const char* what;
        int start_fails_at;
        int status;
    } cases[] = {{"search that succeeds", 0, -1}, {"first search that fails", 1, 1}};
    for (const Case& c : cases) {
        TableWatchingDisk watching(catalog);
        watching.add("C:\\", Entry{"WORK", 0x10});
        watching.add("C:\\WORK", Entry{"A"});
        watching.failures = {{MemoryDisk::Call::open_root, c.start_fails_at, 26}};
        FileSystem watched(watching, code_page_437());
        EXPECT_EQ(c.status, scan("C:\\WORK\\*.*", watched)) << c.what;
        ASSERT_FALSE(watching.table_at_search.empty()) << c.what;
        EXPECT_TRUE(watching.table_at_search[0]) << c.what;
        EXPECT_NE(0u, catalog.entries.capacity()) << c.what;
    }
}

// The search's rules, run over the disk in memory: a directory by its exact
// name first, else by the name it shows (case aside, a typed '?' for a
// character shown so); a missing one; and the mask, which keeps the volume
// label out and lets hidden, system and directory entries in.
TEST_F(ScanTest, TheSearchWalksByExactNameThenByTheNameShown) {
    disk.add("C:\\WORK", Entry{"A.TXT", 0x20, 0, 0, 1, 1});
    disk.add("C:\\work", Entry{"B.TXT", 0x20, 0, 0, 2, 2});
    disk.add("C:\\\xD0\x96\xD1\x83\xD0\xBA", Entry{"C.TXT", 0x20, 0, 0, 4, 4});  // Жук
    disk.add("C:\\T", Entry{"VOLUME", 0x08, 0, 0, 8, 8});
    disk.add("C:\\T", Entry{"HIDDEN", 0x02, 0, 0, 16, 16});
    disk.add("C:\\T", Entry{"SYSTEM", 0x04, 0, 0, 32, 32});
    struct Case {
        const char* filespec;
        int status;
        const char* message;
        ULONGLONG total;  // the sizes stored
    } cases[] = {
        {"C:\\WORK\\*.*", -1, "", 1},  // exactly WORK, though "work" is there too
        {"C:\\work\\*.*", -1, "", 2},  // exactly work
        {"C:\\Work\\*.*", -1, "", 1},  // none exactly: the first that shows so
        {"C:\\???\\*.*", -1, "", 4},   // typed '?': one character shown as '?'
        {"C:\\NODIR\\*.*", 1, "ERROR_PATH_NOT_FOUND", 0},
        {"C:\\A.TXT\\*.*", 1, "ERROR_PATH_NOT_FOUND", 0},
        {"C:\\T\\*.*", -1, "", 16 + 32},  // no volume label
    };
    disk.add("C:\\", Entry{"A.TXT", 0x20, 0, 0, 64, 64});
    for (const Case& c : cases) {
        options = RunOptions{};
        CapturedMessages captured;
        EXPECT_EQ(c.status, scan(c.filespec)) << c.filespec;
        EXPECT_EQ(c.message, captured.text()) << c.filespec;
        EXPECT_EQ(c.total, catalog.total_size) << c.filespec;
    }
}

}  // namespace
