// What every platform side shares above the seam: the packed date and its
// span, the free space's figures, the label cut, the current directory's
// form, the handles of open searches and the name matcher.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "doubles/memory_disk.h"
#include "platform/filesys.h"
#include "text/code_page_text.h"
#include "text/find_match.h"
#include "text/real_text.h"

namespace {

TEST(PackLocalTime, HeldToTheSpanOfThePackedFields) {
    struct Case {
        LocalTime local;
        USHORT date, time;
    } cases[] = {
        {{1979, 12, 31, 23, 59, 59}, 0x0021, 0x0000},  // 1980-01-01 00:00:00
        {{1980, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{1980, 1, 1, 0, 0, 1}, 0x0021, 0x0000},       // odd seconds round down
        {{2021, 6, 15, 13, 45, 31}, 0x52CF, 0x6DAF},   // 13:45:30
        {{2016, 12, 31, 23, 59, 60}, 0x499F, 0xBF7D},  // a leap second is 59, then 58
        {{2107, 12, 31, 23, 59, 59}, 0xFF9F, 0xBF7D},
        {{2108, 1, 1, 0, 0, 0}, 0xFF9F, 0xBF7D},  // 2107-12-31 23:59:58
        {{-5000, 1, 1, 0, 0, 0}, 0x0021, 0x0000},
        {{30828, 1, 1, 0, 0, 0}, 0xFF9F, 0xBF7D},
    };
    for (const Case& c : cases) {
        USHORT date = 0, time = 0;
        pack_local_time(c.local, &date, &time);
        EXPECT_EQ(c.date, date) << c.local.year;
        EXPECT_EQ(c.time, time) << c.local.year;
    }
}

// Whole figures where the block count has factors to hand over; past 2^32
// units with none, as close as 32 bits allow.
TEST(SplitFreeSpace, ExactWhereTheFiguresAllowAndCloseElse) {
    struct Case {
        ULONGLONG block_size, blocks;
        USHORT sector;
        ULONG per_unit, units;
    } cases[] = {
        {4096, 1000, 512, 8, 1000},
        {4096, 1ull << 33, 512, 32, 1u << 31},      // 2^33 units: factors of 2 handed over
        {1000, 7, 1, 1000, 7},                      // no 512-byte sectors
        {512, 6442450944ull, 512, 2, 3221225472u},  // 3 x 2^31: one factor of 2 handed over
        // Past 2^32 units with no factor up to 65536: the most 32 bits hold.
        {512, 1000003ull * 1000033, 512, 1, 0xFFFFFFFFu},
        {4096, 4294967311ull, 512, 8, 0xFFFFFFFFu},  // the first prime past 2^32
    };
    for (const Case& c : cases) {
        FSALLOCATE alloc{};
        split_free_space(c.block_size, c.blocks, &alloc);
        EXPECT_EQ(c.sector, alloc.cbSector) << c.blocks;
        EXPECT_EQ(c.per_unit, alloc.cSectorUnit) << c.blocks;
        EXPECT_EQ(c.units, alloc.cUnitAvail) << c.blocks;
    }
}

TEST(FileSystemQueries, LabelCutToElevenAndTheCurrentDirectoryInCodePage437) {
    struct Case {
        std::string label, shown;
    } cases[] = {{"", ""},
                 {"DATA", "DATA"},
                 {"ELEVEN_CHRS", "ELEVEN_CHRS"},
                 {"Qv_Label_1234", "Qv_Label_12"},
                 {"caf\xC3\xA9", "caf\x82"}};
    for (const auto& [label, shown] : cases) {
        MemoryDisk disk;
        disk.label = label;
        FileSystem files(disk, code_page_437());
        FSINFO info;
        std::memset(&info, 'x', sizeof info);
        EXPECT_EQ(NO_ERROR, files.query_fs_info(3, "", FSIL_VOLSER, &info, sizeof info));
        EXPECT_EQ(shown, info.szVolLabel);
        EXPECT_EQ(shown.size(), size_t{info.cch});
        EXPECT_EQ(ERROR_BUFFER_OVERFLOW, files.query_fs_info(3, "", FSIL_VOLSER, &info, 16));
        EXPECT_EQ(ERROR_INVALID_PARAMETER, files.query_fs_info(3, "", 7, &info, sizeof info));
    }

    MemoryDisk disk;
    disk.current_dir = "tmp\\\xD1\x82\xD0\xB5\xD1\x81\xD1\x82\\caf\xC3\xA9";  // tmp\тест\café
    FileSystem files(disk, code_page_437());
    std::vector<std::string> names = {"left over"};
    ASSERT_EQ(NO_ERROR, files.query_current_dir(3, &names));
    EXPECT_EQ((std::vector<std::string>{"tmp", "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", "caf\xC3\xA9"}),
              names);
    std::string shown;
    for (const std::string& name : names)
        shown += (shown.empty() ? "" : "\\") + utf8_to_code_page(code_page_437(), name);
    EXPECT_EQ("tmp\\????\\caf\x82", shown);
    EXPECT_EQ(ERROR_INVALID_DRIVE, files.query_current_dir(4, &names));
}

TEST(FileSystemHandles, EachOpenSearchHasAHandleOfItsOwn) {
    MemoryDisk disk;
    for (const char* name : {"A", "B"}) disk.add("C:\\", MemoryDisk::Entry{name});
    disk.add("C:\\", MemoryDisk::Entry{"ONE"});
    FileSystem files(disk, code_page_437());
    std::set<HDIR> given;
    FILEFINDBUF buffer;
    for (int i = 0; i < 3; ++i) {
        HDIR dir = HDIR_CREATE;
        ASSERT_EQ(NO_ERROR, files.find_first(typed_text_of(code_page_437(), "C:\\?"), &dir,
                                             FILE_ALL_ATTRIBUTES, &buffer));
        EXPECT_NE(HDIR_CREATE, dir);
        EXPECT_NE(0, dir);
        EXPECT_TRUE(given.insert(dir).second) << dir;
    }
    const HDIR first = *given.begin();
    EXPECT_EQ(NO_ERROR, files.find_next(first, &buffer));
    EXPECT_STREQ("B", buffer.achName);
    EXPECT_EQ("B", files.found_real_name(first));
    EXPECT_EQ(ERROR_NO_MORE_FILES, files.find_next(first, &buffer));
    EXPECT_EQ(ERROR_NO_MORE_FILES, files.find_next(first, &buffer));  // stays at the end

    // A handle given again starts its new search over the old one.
    HDIR again = first;
    ASSERT_EQ(NO_ERROR, files.find_first(typed_text_of(code_page_437(), "C:\\ONE"), &again,
                                         FILE_ALL_ATTRIBUTES, &buffer));
    EXPECT_EQ(first, again);
    EXPECT_STREQ("ONE", buffer.achName);
    EXPECT_EQ(ERROR_NO_MORE_FILES, files.find_next(first, &buffer));

    EXPECT_EQ(NO_ERROR, files.find_close(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, files.find_next(first, &buffer));
    EXPECT_EQ(ERROR_INVALID_HANDLE, files.find_close(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, files.find_close(0x1234));
    HDIR not_open = 0x1234;
    EXPECT_EQ(ERROR_INVALID_HANDLE,
              files.find_first(typed_text_of(code_page_437(), "C:\\A"), &not_open, 0x37, &buffer));
}

// The calls a search of `filespec` (as typed) makes of `disk`, each ended by
// '|'; its code after them where it fails.
std::string search_calls(MemoryDisk& disk, const char* filespec) {
    FileSystem files(disk, code_page_437());
    disk.calls.clear();
    HDIR dir = HDIR_CREATE;
    FILEFINDBUF buffer;
    const USHORT rc = files.find_first(typed_text_of(code_page_437(), filespec), &dir,
                                       FILE_ALL_ATTRIBUTES, &buffer);
    std::string calls = disk.take_calls();
    if (rc != NO_ERROR) calls += std::to_string(rc);
    return calls;
}

// Where the side opens its working directory directly, an absolute path
// that leads through it, byte for byte, starts there: its parents are not
// walked (the user may not search them). Any other starts at its root.
TEST(WorkingDirectoryStart, AnAbsolutePathThroughItStartsThere) {
    MemoryDisk disk;
    disk.add("C:\\WORK\\SRC", MemoryDisk::Entry{"A.C"});
    disk.add_directory("C:\\WORK\\SRC", "SUB");
    disk.add("C:\\WORK\\SRC\\SUB", MemoryDisk::Entry{"B.C"});
    disk.current_dir = "WORK\\SRC";
    disk.opens_working_directory = true;
    struct Case {
        const char* filespec;
        const char* calls;
    } cases[] = {
        {"C:\\WORK\\SRC\\*.*", "working C:\\WORK\\SRC|read C:\\WORK\\SRC|look C:\\WORK\\SRC\\A.C|"},
        {"\\WORK\\SRC\\*.*", "working C:\\WORK\\SRC|read C:\\WORK\\SRC|look C:\\WORK\\SRC\\A.C|"},
        {"c:\\WORK\\SRC\\A.C", "working C:\\WORK\\SRC|look C:\\WORK\\SRC\\A.C|"},
        // "." and ".." are delivered without their status: a listing passes them over.
        {"C:\\WORK\\SRC\\SUB\\*.*",
         "working C:\\WORK\\SRC|child C:\\WORK\\SRC\\SUB|read C:\\WORK\\SRC\\SUB|"},
        // The last segment names the working directory itself.
        {"C:\\WORK\\SRC", "working C:\\WORK\\SRC|look C:\\WORK\\SRC\\.|"},
        // A pattern names no one directory: the walk reads its parent.
        {"C:\\WORK\\SR?", "start C:\\|child C:\\WORK|read C:\\WORK|look C:\\WORK\\SRC|"},
        {"C:\\WORK\\*.*", "start C:\\|child C:\\WORK|read C:\\WORK|look C:\\WORK\\SRC|"},
        // Another spelling is not the working directory's own: walked.
        {"C:\\work\\src\\*.*",
         "start C:\\|child C:\\work|read C:\\|child C:\\WORK|child C:\\WORK\\src|read "
         "C:\\WORK|child C:\\WORK\\SRC|read C:\\WORK\\SRC|look C:\\WORK\\SRC\\A.C|"},
        {"D:\\WORK\\SRC\\*.*", "15"},
        // A relative path starts in the current directory, as the side opens it.
        {"SUB\\*.*", "start C:\\WORK\\SRC|child C:\\WORK\\SRC\\SUB|read C:\\WORK\\SRC\\SUB|"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.calls, search_calls(disk, c.filespec)) << c.filespec;

    // A side that opens no working directory walks from the root.
    disk.opens_working_directory = false;
    EXPECT_EQ(
        "start C:\\|child C:\\WORK|child C:\\WORK\\SRC|read C:\\WORK\\SRC|look "
        "C:\\WORK\\SRC\\A.C|",
        search_calls(disk, "C:\\WORK\\SRC\\*.*"));
}

// A name without wildcards is one entry only where an entry holds that very
// name: on a case-blind side the lookup finds it by another spelling too,
// and then the names are matched, so that the entry shows as it is named.
TEST(NameFoundAlone, OnlyByItsOwnSpelling) {
    MemoryDisk disk;
    disk.case_blind = true;
    disk.add("C:\\", MemoryDisk::Entry{"ReadMe.txt", 0x20, 0, 0, 7, 7});
    disk.add("C:\\", MemoryDisk::Entry{"Other.txt"});
    struct Case {
        const char* filespec;
        const char* calls;
        const char* shown;
    } cases[] = {
        {"C:\\ReadMe.txt", "start C:\\|look C:\\ReadMe.txt|", "ReadMe.txt"},
        {"C:\\README.TXT", "start C:\\|look C:\\README.TXT|read C:\\|look C:\\ReadMe.txt|",
         "ReadMe.txt"},
    };
    for (const Case& c : cases) {
        FileSystem files(disk, code_page_437());
        disk.calls.clear();
        HDIR dir = HDIR_CREATE;
        FILEFINDBUF buffer;
        ASSERT_EQ(NO_ERROR, files.find_first(typed_text_of(code_page_437(), c.filespec), &dir,
                                             FILE_ALL_ATTRIBUTES, &buffer))
            << c.filespec;
        EXPECT_EQ(c.calls, disk.take_calls()) << c.filespec;
        EXPECT_STREQ(c.shown, buffer.achName) << c.filespec;
        EXPECT_EQ(7u, ULONGLONG{buffer.cbFile}) << c.filespec;
        EXPECT_EQ(ERROR_NO_MORE_FILES, files.find_next(dir, &buffer)) << c.filespec;
    }
    // The same for the question whether a path names an entry.
    FileSystem files(disk, code_page_437());
    disk.calls.clear();
    USHORT attribute = 0;
    EXPECT_EQ(NO_ERROR,
              files.query_file_mode(typed_text_of(code_page_437(), "C:\\README.TXT"), &attribute));
    EXPECT_EQ("start C:\\|look C:\\README.TXT|read C:\\|look C:\\ReadMe.txt|", disk.take_calls());
}

TEST(AttributesMatch, TheMaskAsksForHiddenSystemAndDirectoryEntries) {
    struct Case {
        std::uint16_t attributes, mask;
        bool delivered;
    } cases[] = {
        {0x20, 0x00, true},  {0x21, 0x00, true},  {0x10, 0x00, false}, {0x10, 0x37, true},
        {0x02, 0x37, true},  {0x04, 0x10, false}, {0x16, 0x16, true},  {0x12, 0x10, false},
        {0x08, 0x37, false}, {0x08, 0x08, true},  // a volume label only where asked for
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.delivered, attributes_match(c.attributes, c.mask))
            << std::hex << c.attributes << " " << c.mask;
}

// The matcher takes a pattern's typed characters by their code-page-437
// form and its exact ones by their real text.
TEST(NameMatcher, TypedAndExactCharacters) {
    struct Case {
        RealText pattern;
        const char* real;  // UTF-8
        bool matches;
    } cases[] = {
        {typed_text_of(code_page_437(), "*.*"), "anything", true},
        {typed_text_of(code_page_437(), "*"), "a.b", true},
        {typed_text_of(code_page_437(), "*.TXT"), "notes.txt", true},
        {typed_text_of(code_page_437(), "?.c"), "ab.c", false},
        // A typed '?' matches a character that shows as '?'.
        {typed_text_of(code_page_437(), "?.txt"), "\xD1\x8F.txt", true},
        // An exact character matches its own real text only.
        {real_text_of(code_page_437(), "\xD1\x8F.txt", false), "\xD1\x8F.txt", true},
        {real_text_of(code_page_437(), "\xD1\x8F.txt", false), "\xD1\x8E.txt", false},
        {real_text_of(code_page_437(), "\xD1\x8F*", false), "\xD1\x8F-and-more", true},
    };
    for (const Case& c : cases) {
        const NameMatcher matcher(c.pattern, code_page_437());
        EXPECT_EQ(c.matches, matcher.matches(c.real, utf8_to_code_page(code_page_437(), c.real)))
            << shown_form(c.pattern) << " " << c.real;
    }
}

}  // namespace
