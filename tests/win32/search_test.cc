// The directory search over the Win32 API, on real folders under wine.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/records.h"
#include "platform/filesys.h"
#include "platform/win32/disk.h"
#include "text/cp437.h"
#include "text/real_text.h"
#include "win32_support.h"

namespace {

constexpr USHORT kAll = 0x37;  // what the scan asks for

class Win32Search : public ::testing::Test {
protected:
    Win32Search() = default;
    ~Win32Search() override {
        for (HDIR h : open_) fs.find_close(h);
    }

    // Every entry a search of `filespec` delivers, by name; *rc the first
    // call's code.
    std::map<std::string, FILEFINDBUF> search(const std::string& filespec, USHORT mask = kAll,
                                              USHORT* rc = nullptr) {
        std::map<std::string, FILEFINDBUF> found;
        HDIR dir = HDIR_CREATE;
        FILEFINDBUF buffer;
        USHORT code = fs.find_first(typed_text_of(fs.code_page(), filespec), &dir, mask, &buffer);
        if (rc) *rc = code;
        if (code != NO_ERROR) return found;
        open_.insert(dir);
        do {
            found[buffer.achName] = buffer;
        } while ((code = fs.find_next(dir, &buffer)) == NO_ERROR);
        EXPECT_EQ(ERROR_NO_MORE_FILES, code) << filespec;
        return found;
    }

    std::set<std::string> names(const std::string& filespec, USHORT mask = kAll) {
        std::set<std::string> out;
        for (const auto& entry : search(filespec, mask)) out.insert(entry.first);
        return out;
    }

    Win32Disk disk;
    FileSystem fs{disk, code_page_437()};
    ScratchDir dir;
    std::set<HDIR> open_;
};

TEST_F(Win32Search, AttributesAreTheFileSystemsOwn) {
    struct Case {
        const wchar_t* name;
        DWORD set;  // 0: a folder
        USHORT expected;
    } cases[] = {
        {L"PLAIN.TXT", FILE_ATTRIBUTE_ARCHIVE, 0x20},
        {L"HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 0x22},
        {L"SYSTEM.SYS", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, 0x24},
        {L"READONLY.TXT", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 0x21},
        {L"ALL.TXT",
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
             FILE_ATTRIBUTE_ARCHIVE,
         0x27},
        {L"SUB", 0, 0x10},  // wine clears the archive bit of a folder
    };
    for (const Case& c : cases) {
        if (c.set)
            dir.make_file(c.name, 0, c.set);
        else
            dir.make_dir(c.name);
    }
    const auto found = search(dir.dos() + "\\*.*");
    for (const Case& c : cases) {
        const std::string name = narrow(c.name);
        ASSERT_EQ(1u, found.count(name)) << name;
        EXPECT_EQ(c.expected, found.at(name).attrFile) << name;
    }
    // A search that asks for no hidden, system or directory entries gets none.
    EXPECT_EQ((std::set<std::string>{"PLAIN.TXT", "READONLY.TXT"}), names(dir.dos() + "\\*.*", 0));
}

// Writes `size` bytes of data into a new file `path`: blocks the file
// system allocates, where a file only made long has none.
void write_file(const std::wstring& path, DWORD size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << narrow(path);
    const std::string data(size, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, data.data(), size, &written, nullptr));
    EXPECT_EQ(size, written);
    CloseHandle(file);
}

// Sizes are whole past 32 bits, and the allocation is the file system's
// own: what written data takes, nothing for a sparse file's holes (a 5 GiB
// file made long, sparse on the Linux side, takes none of it).
TEST_F(Win32Search, SizesAreWholeAndAllocationIsTheRealOne) {
    const ULONGLONG big = (5ull << 30) + 123;
    dir.make_file(L"EMPTY", 0);
    write_file(dir.at(L"ONE"), 1);
    write_file(dir.at(L"FULL"), 10000);
    dir.make_file(L"BIG", big);
    dir.make_dir(L"SUB");
    const auto found = search(dir.dos() + "\\*.*");
    struct Case {
        const char* name;
        ULONGLONG size, least, most;  // the allocation lies from least to most
    } cases[] = {
        {"EMPTY", 0, 0, 0},
        {"ONE", 1, 512, 64 * 1024},  // whole blocks
        {"FULL", 10000, 10240, 64 * 1024},
        {"BIG", big, 0, 1 << 20},
        {"SUB", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(1u, found.count(c.name)) << c.name;
        const FILEFINDBUF& entry = found.at(c.name);
        EXPECT_EQ(c.size, entry.cbFile) << c.name;
        EXPECT_LE(c.least, entry.cbFileAlloc) << c.name;
        EXPECT_GE(c.most, entry.cbFileAlloc) << c.name;
        EXPECT_EQ(0u, entry.cbFileAlloc % 512) << c.name;
    }
    // Named alone (found by its name, not in the list), the same figures.
    const auto alone = search(dir.dos() + "\\BIG");
    ASSERT_EQ(1u, alone.count("BIG"));
    EXPECT_EQ(big, alone.at("BIG").cbFile);
    EXPECT_GE(ULONGLONG{1 << 20}, alone.at("BIG").cbFileAlloc);
}

TEST_F(Win32Search, LastWriteTimeIsLocalPackedAndClamped) {
    struct Case {
        const wchar_t* name;
        int year, month, day, hours, minutes, seconds;
        USHORT date, time;
    } cases[] = {
        {L"SUMMER", 2021, 6, 15, 13, 45, 31, pack_date(2021, 6, 15), pack_time(13, 45, 30)},
        {L"WINTER", 2022, 1, 20, 8, 5, 2, pack_date(2022, 1, 20), pack_time(8, 5, 2)},
        {L"FIRST", 1980, 1, 1, 0, 0, 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {L"LAST", 2107, 12, 31, 23, 59, 59, pack_date(2107, 12, 31), pack_time(23, 59, 58)},
        {L"EARLY", 1979, 12, 31, 23, 59, 59, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {L"EPOCH", 1970, 1, 1, 12, 0, 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {L"LATE", 2200, 3, 1, 12, 0, 0, pack_date(2107, 12, 31), pack_time(23, 59, 58)},
    };
    for (const Case& c : cases) {
        dir.make_file(c.name);
        dir.set_time(c.name, c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
    }
    const auto found = search(dir.dos() + "\\*.*");
    for (const Case& c : cases) {
        const std::string name = narrow(c.name);
        ASSERT_EQ(1u, found.count(name)) << name;
        EXPECT_EQ(c.date, found.at(name).fdateLastWrite) << name;
        EXPECT_EQ(c.time, found.at(name).ftimeLastWrite) << name;
    }
}

// The program's rules, not FindFirstFile's: its '?' at the end, its "*.*"
// and its short names play no part.
TEST_F(Win32Search, PatternsFollowTheProgramsRules) {
    for (const wchar_t* name :
         {L"README", L"readme.txt", L"a.b.c", L"NOTES.TXT", L"long name.html"})
        dir.make_file(name);
    const std::set<std::string> dots = {".", ".."};
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    } cases[] = {
        {"README.*", {"README", "readme.txt"}},
        {"*.TXT", {"readme.txt", "NOTES.TXT"}},
        {"?EADME", {"README"}},
        {"README?", {}},
        {"*.HTM", {}},  // the short name LONGNA~1.HTM is not the name
        {"a.*", {"a.b.c"}},
        {"LONG NAME.HTML", {"long name.html"}},
    };
    for (const Case& c : cases) {
        USHORT rc = NO_ERROR;
        const auto found = search(dir.dos() + "\\" + c.pattern, kAll, &rc);
        std::set<std::string> got;
        for (const auto& entry : found) got.insert(entry.first);
        EXPECT_EQ(c.names, got) << c.pattern;
        EXPECT_EQ(c.names.empty() ? ERROR_NO_MORE_FILES : NO_ERROR, rc) << c.pattern;
    }
    std::set<std::string> all = names(dir.dos() + "\\*.*");
    for (const std::string& d : dots) EXPECT_EQ(1u, all.erase(d)) << d;
    EXPECT_EQ(5u, all.size());
}

TEST_F(Win32Search, NamesInCodePage437) {
    dir.make_file(L"caf\u00e9.txt");
    dir.make_file(L"\u65e5\u672c.txt");
    dir.make_file(L"\u263a.txt");
    EXPECT_EQ((std::set<std::string>{"caf\x82.txt", "??.txt", "\x01.txt"}),
              names(dir.dos() + "\\*.TXT"));
}

TEST_F(Win32Search, FailuresGiveTheirCodes) {
    dir.make_file(L"FILE.TXT");
    const std::string missing_letter(1, static_cast<char>('A' + missing_drive() - 1));
    ASSERT_NE("@", missing_letter) << "every drive letter is in use";
    struct Case {
        std::string filespec;
        USHORT rc;
    } cases[] = {
        {dir.dos() + "\\MISSING\\*.*", ERROR_PATH_NOT_FOUND},
        {dir.dos() + "\\MISSING\\DEEPER\\*.*", ERROR_PATH_NOT_FOUND},
        {dir.dos() + "\\FILE.TXT\\*.*", ERROR_PATH_NOT_FOUND},  // a file is no folder
        {dir.dos() + "\\NOTHING*", ERROR_NO_MORE_FILES},
        {dir.dos() + "\\" + std::string(256, 'x'), ERROR_FILENAME_EXCED_RANGE},
        {missing_letter + ":\\*.*", ERROR_INVALID_DRIVE},
        {"1:\\*.*", ERROR_PATH_NOT_FOUND},  // no drive: a name Windows cannot hold
        {"\\\\no-such-server\\share\\*.*", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        HDIR h = HDIR_CREATE;
        FILEFINDBUF buffer;
        EXPECT_EQ(c.rc, fs.find_first(typed_text_of(fs.code_page(), c.filespec), &h, kAll, &buffer))
            << c.filespec;
        EXPECT_EQ(HDIR_CREATE, h) << c.filespec;
    }
}

TEST_F(Win32Search, FileModeSaysWhetherAPathNamesAnEntry) {
    dir.make_dir(L"SUB");
    dir.make_file(L"NOTE.TXT", 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    struct Case {
        std::string path;
        USHORT rc, attribute;
    } cases[] = {
        {dir.dos() + "\\SUB", NO_ERROR, 0x10},
        {dir.dos() + "\\note.txt", NO_ERROR, 0x21},  // case aside, as Windows has it
        {"C:\\", NO_ERROR, 0x10},
        {dir.dos() + "\\NONE", ERROR_FILE_NOT_FOUND, 0},
        {dir.dos() + "\\NONE\\X", ERROR_PATH_NOT_FOUND, 0},
        {dir.dos() + "\\S?B", ERROR_FILE_NOT_FOUND, 0},  // a pattern names no one entry
        {"Q:\\", ERROR_INVALID_DRIVE, 0},
    };
    for (const Case& c : cases) {
        USHORT attribute = 0;
        EXPECT_EQ(c.rc, fs.query_file_mode(typed_text_of(fs.code_page(), c.path), &attribute))
            << c.path;
        if (c.rc == NO_ERROR) {
            EXPECT_EQ(c.attribute, attribute & 0x37) << c.path;
        }
    }
}

TEST_F(Win32Search, HandlesAreTheSearchesOwn) {
    dir.make_file(L"ONE");
    dir.make_file(L"TWO");
    const std::string filespec = dir.dos() + "\\*.*";
    HDIR first = HDIR_CREATE, second = HDIR_CREATE;
    FILEFINDBUF buffer;
    ASSERT_EQ(NO_ERROR,
              fs.find_first(typed_text_of(fs.code_page(), filespec), &first, kAll, &buffer));
    ASSERT_EQ(NO_ERROR,
              fs.find_first(typed_text_of(fs.code_page(), filespec), &second, kAll, &buffer));
    EXPECT_NE(first, second);
    EXPECT_EQ(NO_ERROR, fs.find_close(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, fs.find_close(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, fs.find_next(first, &buffer));
    HDIR unknown = 0x1234;
    EXPECT_EQ(ERROR_INVALID_HANDLE,
              fs.find_first(typed_text_of(fs.code_page(), filespec), &unknown, kAll, &buffer));
    // The second search goes on to its end, and stays ended.
    USHORT rc;
    int more = 0;
    while ((rc = fs.find_next(second, &buffer)) == NO_ERROR) ++more;
    EXPECT_EQ(ERROR_NO_MORE_FILES, rc);
    EXPECT_EQ(3, more);  // the four entries ., .., ONE and TWO, less the first
    EXPECT_EQ(ERROR_NO_MORE_FILES, fs.find_next(second, &buffer));
    EXPECT_EQ(NO_ERROR, fs.find_close(second));
}

// A folder whose name code page 437 lacks is shown with '?'; searched by
// that name (in any case), it is still the folder it came from.
TEST_F(Win32Search, FolderShownWithQuestionMarksStillLeadsIn) {
    dir.make_dir(L"\u65e5\u672c");
    dir.make_dir(L"Data");
    dir.make_file(L"\u65e5\u672c\\INSIDE.TXT");
    dir.make_file(L"Data\\KEPT.TXT");
    EXPECT_EQ((std::set<std::string>{".", "..", "INSIDE.TXT"}), names(dir.dos() + "\\??\\*.*"));
    std::string upper = dir.dos();
    for (char& c : upper) c = upper_ascii(c);
    EXPECT_EQ((std::set<std::string>{"KEPT.TXT"}), names(upper + "\\DATA\\*.TXT"));
    USHORT rc = NO_ERROR;
    search(dir.dos() + "\\?\\*.*", kAll, &rc);
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, rc);  // no wildcard in a folder's name
}

}  // namespace
