// The real qv.exe under wine, with no console: the listing of real folders
// as text on standard output, the drives and their current directories,
// and the error names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "win32_support.h"

namespace {

std::string rule(std::size_t cells) {
    std::string out;
    for (std::size_t i = 0; i < cells; ++i) out += "\u2500";
    return out;
}

// Text in code page 437 as UTF-8, by Windows' own conversion.
std::string from_cp437(const std::string& text) {
    if (text.empty()) return text;
    const int n =
        MultiByteToWideChar(437, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(437, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return narrow(wide);
}

class Win32Program : public ::testing::Test {
protected:
    // With no console, the program writes in the OEM code page: wine's is 437.
    void SetUp() override { ASSERT_EQ(437u, GetOEMCP()); }

    // Runs qv and splits its output, read as code page 437, into lines of UTF-8.
    std::vector<std::string> lines_of(
        const std::vector<std::string>& arguments, const std::wstring& directory = L"",
        const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
        DWORD status = 0) {
        const ProgramRun run = run_qv(arguments, directory, environment);
        EXPECT_EQ(status, run.status) << run.output;
        std::vector<std::string> lines;
        EXPECT_TRUE(split_lines(from_cp437(run.output), &lines));
        return lines;
    }

    // The header line's filespec of a listing.
    std::string filespec_of(const std::vector<std::string>& lines) {
        const std::string marker = "   Filespec: ";
        if (lines.empty()) return "(no output)";
        const std::size_t at = lines[0].find(marker);
        return at == std::string::npos ? lines[0] : lines[0].substr(at + marker.size());
    }

    ScratchDir dir;
};

// The attribute letters are the file system's own, hidden and system files
// are listed, and the header shows the drive's label.
TEST_F(Win32Program, OneColumnOfRealFiles) {
    dir.make_file(L"PLAIN.TXT", 12345, FILE_ATTRIBUTE_ARCHIVE);
    dir.make_file(L"HIDDEN.DAT", 0, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    dir.make_file(L"SYSTEM.SYS", 7, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    dir.make_file(L"SETUP.EXE", 40960, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    dir.make_dir(L"SRC");
    dir.set_time(L"SRC", 1990, 2, 11, 9, 30, 0);
    const std::vector<std::string> lines = lines_of({"/1", dir.dos()});
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("Vol: QV TEST   Filespec: " + dir.dos() + "\\*.*", lines[0]);
    EXPECT_EQ(rule(45), lines[1]);
    EXPECT_EQ("HIDDEN   DAT      0 06/15/2021 13:45:30 -H-A", lines[2]);
    EXPECT_EQ("PLAIN    TXT  12345 06/15/2021 13:45:30 ---A", lines[3]);
    EXPECT_EQ("SETUP    EXE  40960 06/15/2021 13:45:30 R--A", lines[4]);
    EXPECT_EQ("SRC           <dir> 02/11/1990 09:30:00 ----", lines[5]);
    EXPECT_EQ("SYSTEM   SYS      7 06/15/2021 13:45:30 --SA", lines[6]);
    EXPECT_EQ(rule(45), lines[7]);
    EXPECT_EQ(0u, lines[8].find("5 Files,  53,312 Used,  ")) << lines[8];
}

// With no console, as in `qv > f` from a service, the listing is in the OEM
// code page, the frame and the names' letters each one byte, as `type`
// shows them; a colour asked for always comes as SGR changes.
TEST_F(Win32Program, RedirectedListingIsInTheOemCodePage) {
    dir.make_file(L"caf\u00e9.txt", 5);
    const ProgramRun run = run_qv({"/1", dir.dos()});
    EXPECT_EQ(0u, run.status);
    const std::string rule_line = "\r\n" + std::string(45, '\xC4') + "\r\n";  // ─
    EXPECT_NE(std::string::npos, run.output.find(rule_line)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\r\ncaf\x82     txt      5 "))
        << run.output;                                                            // é
    EXPECT_EQ(std::string::npos, run.output.find("\xE2\x94\x80")) << run.output;  // no UTF-8
    EXPECT_EQ(std::string::npos, run.output.find('\x1b')) << run.output;

    const ProgramRun colored = run_qv({"/1", "--color=always", dir.dos()});
    EXPECT_EQ(0u, colored.status);
    EXPECT_NE(std::string::npos,
              colored.output.find("\x1b[0;37;40m" + std::string(45, '\xC4') + "\x1b[0m\r\n"))
        << colored.output;
}

// The page that the option or the variable asks for decides the bytes of
// redirected text too: each name's letters are its bytes in that page, the
// frame the same four bytes. Unasked, with no console, the OEM page (437).
TEST_F(Win32Program, RedirectedListingIsInThePageAskedFor) {
    dir.make_file(L"\u041E\u0422\u0427\u0401\u0422.\u0414\u041E\u041A", 1);  // ОТЧЁТ.ДОК
    dir.make_file(L"s\u00F8n.txt", 2);                                       // søn.txt
    dir.make_file(L"\u00C1PICE.TXT", 3);                                     // ÁPICE.TXT
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::wstring, std::wstring>> environment;
        std::string cyrillic, danish, spanish;
    } cases[] = {
        {{"--codepage=866"}, {}, "\x8E\x92\x97\xF0\x92    \x84\x8E\x8A", "s?n", "?PICE"},
        {{}, {{L"QV_CODEPAGE", L"cp866"}}, "\x8E\x92\x97\xF0\x92    \x84\x8E\x8A", "s?n", "?PICE"},
        {{}, {{L"QV_CODEPAGE", L"850"}}, "?????    ???", "s\x9Bn", "\xB5PICE"},
        {{"--codepage=850"}, {{L"QV_CODEPAGE", L"866"}}, "?????    ???", "s\x9Bn", "\xB5PICE"},
        {{}, {}, "?????    ???", "s?n", "?PICE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "unasked" : c.arguments[0]);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("/1");
        arguments.push_back(dir.dos());
        const ProgramRun run = run_qv(arguments, L"", c.environment);
        EXPECT_EQ(0u, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\r\n" + std::string(45, '\xC4') + "\r\n"))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\r\n" + c.cyrillic + "      1 "))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\r\n" + c.danish + "      txt      2 "))
            << run.output;
        EXPECT_NE(std::string::npos, run.output.find("\r\n" + c.spanish + "    TXT      3 "))
            << run.output;
    }
    // A page not offered: nothing listed, status 1.
    const ProgramRun refused = run_qv({"--codepage=874", "/1", dir.dos()});
    EXPECT_EQ(1u, refused.status);
    EXPECT_EQ("", refused.output);
}

// --help points to the manual where Windows users have it: there is no man.
TEST_F(Win32Program, HelpPointsToTheManualBesideTheProgram) {
    const ProgramRun run = run_qv({"--help"});
    EXPECT_EQ(0u, run.status);
    const std::string end = "\r\nThe manual: qv.html, beside qv.exe\r\n";
    ASSERT_GE(run.output.size(), end.size()) << run.output;
    EXPECT_EQ(end, run.output.substr(run.output.size() - end.size())) << run.output;
}

TEST_F(Win32Program, ErrorNamesAndStatus) {
    dir.make_file(L"FILE.TXT");
    const char missing = static_cast<char>('A' + missing_drive() - 1);
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {{dir.dos() + "\\MISSING\\*.*"}, "ERROR_PATH_NOT_FOUND"},
        {{dir.dos() + "\\NOTHING*"}, "ERROR_NO_MORE_FILES"},
        {{std::string(1, missing) + ":\\"}, "Undefined Error 15"},
        {{std::string(1, missing) + ":relative"}, "Invalid path\r\n"},  // no current directory
        {{"C:\\.."}, "Invalid path\r\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_qv(c.arguments);
        EXPECT_EQ(1u, run.status) << c.arguments[0];
        EXPECT_EQ(c.output, run.output) << c.arguments[0];
    }
}

// '/' starts options, always, as with every Windows command: a folder C:\D
// (or C:\D\N) changes nothing.
TEST_F(Win32Program, SlashAlwaysStartsOptions) {
    const bool made_d = CreateDirectoryW(L"C:\\D", nullptr) != 0;
    const bool made_n = CreateDirectoryW(L"C:\\D\\N", nullptr) != 0;
    dir.make_file(L"OLD.TXT", 1);
    dir.set_time(L"OLD.TXT", 1990, 1, 2, 3, 4, 6);
    dir.make_file(L"NEW.TXT", 3);
    dir.set_time(L"NEW.TXT", 2020, 1, 2, 3, 4, 6);
    dir.make_file(L"MID.TXT", 2);
    dir.set_time(L"MID.TXT", 2000, 1, 2, 3, 4, 6);
    const std::string newest_first[] = {
        "NEW      TXT      3 01/02/2020 03:04:06 ---A",
        "MID      TXT      2 01/02/2000 03:04:06 ---A",
        "OLD      TXT      1 01/02/1990 03:04:06 ---A",
    };
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/D", "/1"}, std::vector<std::string>{"/1/D"}}) {
        const std::vector<std::string> lines = lines_of(arguments, dir.path());
        ASSERT_EQ(7u, lines.size()) << arguments[0];
        EXPECT_EQ(dir.dos() + "\\*.*", filespec_of(lines)) << arguments[0];
        EXPECT_EQ(std::vector<std::string>(newest_first, newest_first + 3),
                  std::vector<std::string>(lines.begin() + 2, lines.begin() + 5))
            << arguments[0];
    }
    // The default four columns, by date, the newest first.
    std::vector<std::string> lines = lines_of({"/D"}, dir.path());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(dir.dos() + "\\*.*", filespec_of(lines));
    EXPECT_EQ(0u, lines[2].find("NEW      TXT      3\u2502MID      TXT      2\u2502OLD"))
        << lines[2];
    // Newest only, in the current folder: never C:\D\N.
    lines = lines_of({"/D/N", "/1"}, dir.path());
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(dir.dos() + "\\*.*", filespec_of(lines));
    EXPECT_EQ(newest_first[0], lines[2]);
    if (made_n) RemoveDirectoryW(L"C:\\D\\N");
    if (made_d) RemoveDirectoryW(L"C:\\D");
}

// C: and Z: each keep a current directory: the process's for the drive it
// is on, the shell's "=Z:" for the other.
TEST_F(Win32Program, EachDriveWithItsCurrentDirectory) {
    dir.make_dir(L"SUB");
    dir.make_file(L"SUB\\INSIDE.TXT");
    const std::vector<std::pair<std::wstring, std::wstring>> z_at_tmp = {{L"=Z:", L"Z:\\tmp"}};
    const std::vector<std::pair<std::wstring, std::wstring>> z_at_root = {{L"=Z:", L""}};
    struct Case {
        std::string argument;
        std::vector<std::pair<std::wstring, std::wstring>> environment;
        std::string filespec;
    } cases[] = {
        {"", z_at_tmp, dir.dos() + "\\*.*"},
        {"SUB", z_at_tmp, dir.dos() + "\\SUB\\*.*"},
        {"C:SUB\\*.TXT", z_at_tmp, dir.dos() + "\\SUB\\*.TXT"},
        {"\\", z_at_tmp, "C:\\*.*"},
        {"Z:", z_at_tmp, "Z:\\tmp\\*.*"},
        {"Z:..", z_at_tmp, "Z:\\*.*"},
        {"Z:tmp", z_at_root, "Z:\\tmp\\*.*"},  // relative to Z:'s root
        {"z:/tmp", z_at_tmp, "z:\\tmp\\*.*"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/6"};
        if (!c.argument.empty()) arguments.push_back(c.argument);
        const std::vector<std::string> lines = lines_of(arguments, dir.path(), c.environment);
        EXPECT_EQ(c.filespec, filespec_of(lines)) << "qv " << c.argument;
    }
}

// Arguments come from the wide command line, so a name outside the ANSI
// code page reaches the program whole.
TEST_F(Win32Program, ArgumentsBeyondTheAnsiCodePage) {
    dir.make_file(L"caf\u00e9.txt", 5);
    dir.make_file(L"\u263a.txt", 6);
    struct Case {
        std::string name;   // UTF-8
        std::string shown;  // in the header
        std::string row;
    } cases[] = {
        {"café.txt", "café.txt", "café     txt      5 06/15/2021 13:45:30 ---A"},
        // ☺ is byte 1 of code page 437, which a file gets as '?': never a control character.
        {"☺.txt", "?.txt", "?        txt      6 06/15/2021 13:45:30 ---A"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = lines_of({"/1", dir.dos() + "\\" + c.name});
        ASSERT_GE(lines.size(), 3u) << c.name;
        EXPECT_EQ(dir.dos() + "\\" + c.shown, filespec_of(lines));
        EXPECT_EQ(c.row, lines[2]);
    }
}

// Siblings whose names show alike: тест and абвг both show as "????", and a
// '?' that stands for a Cyrillic letter names that letter alone. Each file
// has a size of its own, so that the rows tell apart names that show alike.
TEST_F(Win32Program, NamesShownWithQuestionMarksReachTheirOwnEntries) {
    dir.make_dir(L"\u0442\u0435\u0441\u0442");  // тест
    dir.make_dir(L"\u0430\u0431\u0432\u0433");  // абвг
    dir.make_dir(L"Data");
    dir.make_file(L"\u0442\u0435\u0441\u0442\\ONE.TXT", 11);
    dir.make_file(L"\u0430\u0431\u0432\u0433\\TWO.TXT", 22);
    dir.make_file(L"Data\\THREE.TXT", 33);
    dir.make_file(L"\u0442\u0435\u0441\u0442.txt", 1);  // тест.txt
    dir.make_file(L"\u0430\u0431\u0432\u0433.txt", 2);  // абвг.txt
    dir.make_file(L"abcd.txt", 3);
    dir.make_file(L"\u041f\u0440\u0438\u0432\u0435\u0442.txt", 4);  // Привет.txt
    dir.make_file(L"\u041f\u0440\u0438\u0432\u0435\u0442\u0441\u0442\u0432\u0438\u0435",
                  5);  // Приветствие
    dir.make_file(L"\u041f\u0440\u0438\u0432\u0435\u0442\u0438\u043a", 6);  // Приветик
    dir.make_file(L"\u041f\u043e\u043a\u0430\u0432\u0441\u0435", 7);        // Покавсе
    dir.make_file(L"abcdefgh", 8);
    const std::wstring test = dir.at(L"\u0442\u0435\u0441\u0442");
    const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // тест
    const std::string kAbvg = "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3";  // абвг
    const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    struct Case {
        std::wstring directory;
        std::vector<std::string> arguments;
        std::string filespec;
        std::multiset<std::string> rows;  // name, extension and size
    } cases[] = {
        {test, {}, dir.dos() + "\\????\\*.*", {"ONE      TXT     11"}},
        {dir.at(L"\u0430\u0431\u0432\u0433"),
         {},
         dir.dos() + "\\????\\*.*",
         {"TWO      TXT     22"}},
        {dir.path(), {kTest}, dir.dos() + "\\????\\*.*", {"ONE      TXT     11"}},
        {dir.path(), {dir.dos() + "/" + kTest}, dir.dos() + "\\????\\*.*", {"ONE      TXT     11"}},
        {test, {"../" + kAbvg}, dir.dos() + "\\????\\*.*", {"TWO      TXT     22"}},
        {test, {"..\\" + kTest + ".txt"}, dir.dos() + "\\????.txt", {"????     txt      1"}},
        {dir.path(), {kTest + ".txt"}, dir.dos() + "\\????.txt", {"????     txt      1"}},
        {dir.path(),
         {kPrivet + "*"},
         dir.dos() + "\\??????*",
         {"??????   txt      4", "???????? ???      5", "????????          6"}},
        // Typed, each '?' is any one character, also one that shows as '?'.
        {dir.path(),
         {"????.txt"},
         dir.dos() + "\\????.txt",
         {"????     txt      1", "????     txt      2", "abcd     txt      3"}},
        // A typed wildcard is never completed: the folders are its entries.
        {dir.path(),
         {"????"},
         dir.dos() + "\\????",
         {"????          <dir>", "????          <dir>", "Data          <dir>"}},
        // The current directory named in another case than on the disk.
        {dir.at(L"\u0422\u0415\u0421\u0422"),
         {},
         dir.dos() + "\\????\\*.*",
         {"ONE      TXT     11"}},
        {dir.at(L"DATA"), {}, dir.dos() + "\\DATA\\*.*", {"THREE    TXT     33"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::string what =
            "in " + narrow(c.directory) + ": qv " + (c.arguments.empty() ? "" : c.arguments[0]);
        const std::vector<std::string> lines = lines_of(arguments, c.directory);
        EXPECT_EQ(c.filespec, filespec_of(lines)) << what;
        std::multiset<std::string> rows;
        for (std::size_t i = 2; i + 2 < lines.size(); ++i) rows.insert(lines[i].substr(0, 19));
        EXPECT_EQ(c.rows, rows) << what;
    }
}

// A folder whose name code page 437 lacks, beside siblings (one of them
// shown alike), reached by every spelling of its path: doubled separators,
// "." and "..", a wildcard after a doubled separator, from the folder itself
// and from a sibling. A '?' taken for a wildcard would list a sibling.
TEST_F(Win32Program, EverySpellingReachesAFolderNamedOutsideTheCodePage) {
    dir.make_dir(L"\u0442\u0435\u0441\u0442");  // тест
    dir.make_dir(L"\u0430\u0431\u0432\u0433");  // абвг
    dir.make_dir(L"abcd");
    dir.make_file(L"\u0442\u0435\u0441\u0442\\A.TXT", 1);
    dir.make_file(L"\u0442\u0435\u0441\u0442\\B.DAT", 2);
    dir.make_file(L"\u0430\u0431\u0432\u0433\\C.TXT", 4);
    dir.make_file(L"abcd\\D.TXT", 8);
    const std::wstring test = dir.at(L"\u0442\u0435\u0441\u0442");
    const std::wstring abcd = dir.at(L"abcd");
    const std::wstring abvg = dir.at(L"\u0430\u0431\u0432\u0433");
    const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // тест
    const std::string d = dir.dos();
    const std::multiset<std::string> all = {"A        TXT      1", "B        DAT      2"};
    const std::multiset<std::string> txt = {"A        TXT      1"};
    const std::string listed = d + "\\????\\*.*", doubled = d + "\\\\????\\*.*";
    struct Case {
        std::wstring directory;
        std::string argument;  // empty: none
        std::string filespec;
        std::multiset<std::string> rows;  // name, extension and size
    } cases[] = {
        {test, "", listed, all},
        {test, ".", listed, all},
        {test, ".\\", listed, all},
        {test, ".\\\\", listed, all},
        {test, "..\\" + kTest, listed, all},
        {test, "..\\" + kTest + "\\\\", listed, all},
        {test, "..\\\\" + kTest, doubled, all},
        {test, ".\\\\*.txt", d + "\\????\\\\*.txt", txt},
        {test, d + "\\" + kTest + "\\", listed, all},
        {test, d + "\\" + kTest + "\\\\", listed, all},
        {test, d + "\\\\" + kTest, doubled, all},
        {test, d + "/" + kTest + "//", listed, all},
        {test, d.substr(2) + "\\" + kTest + "\\\\", listed, all},  // no drive
        {test, "C:..\\" + kTest, listed, all},
        {abcd, "..\\" + kTest, listed, all},
        {abcd, "..\\" + kTest + "\\", listed, all},
        {abcd, "..\\" + kTest + "\\\\", listed, all},
        {abcd, "..\\\\" + kTest + "\\\\", doubled, all},
        {abcd, "..\\" + kTest + "\\.", listed, all},
        {abcd, "..\\" + kTest + "\\..\\" + kTest, listed, all},
        {abcd, "..\\" + kTest + "\\\\*.txt", d + "\\????\\\\*.txt", txt},
        {abvg, "..\\" + kTest + "\\\\", listed, all},
        {abvg, "C:..\\" + kTest + "//", listed, all},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/1"};
        if (!c.argument.empty()) arguments.push_back(c.argument);
        const std::string what = "in " + narrow(c.directory) + ": qv " + c.argument;
        const std::vector<std::string> lines = lines_of(arguments, c.directory);
        EXPECT_EQ(c.filespec, filespec_of(lines)) << what;
        std::multiset<std::string> rows;
        for (std::size_t i = 2; i + 2 < lines.size(); ++i) rows.insert(lines[i].substr(0, 19));
        EXPECT_EQ(c.rows, rows) << what;
    }
}

// What a run listed: the filespec of each listing's header and the count
// and size of its summary ("2 Files,  12 Used"), in order; and the rest:
// what came before the first header (an error's name) and the status a
// batch file's last line echoed ("status=1").
struct Listed {
    std::vector<std::string> filespecs, summaries;
    std::string rest;
};

Listed listed(const std::string& output) {
    Listed out;
    // An error's name comes with no line end of its own.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = std::min(output.find("\r\n", at), output.size());
        lines.push_back(output.substr(at, end - at));
        at = end + 2;
    }
    for (const std::string& line : lines) {
        const std::size_t filespec = line.find("   Filespec: ");
        const std::size_t used = line.find(" Used,  ");
        if (filespec != std::string::npos)
            out.filespecs.push_back(line.substr(filespec + 13));
        else if (used != std::string::npos && line.find(" Files,  ") != std::string::npos)
            out.summaries.push_back(line.substr(0, used + 5));
        else if (line.compare(0, 7, "status=") == 0 || out.filespecs.empty())
            out.rest += line;
    }
    return out;
}

class Win32CommandLine : public Win32Program {
protected:
    // In the folder: "a b" holding in_ab.txt (1 byte), "c" holding in_c.txt
    // (2), x.txt (4), "a b.txt" (8) and y.dat (16).
    void SetUp() override {
        Win32Program::SetUp();
        dir.make_dir(L"a b");
        dir.make_file(L"a b\\in_ab.txt", 1);
        dir.make_dir(L"c");
        dir.make_file(L"c\\in_c.txt", 2);
        dir.make_file(L"x.txt", 4);
        dir.make_file(L"a b.txt", 8);
        dir.make_file(L"y.dat", 16);
    }

    struct Case {
        std::string line;  // after the program's name
        std::vector<std::string> filespecs, summaries;
        std::string rest;
    };
};

// Typed at cmd, in a batch file's line, as cmd hands it over: a quoted
// folder with its final '\' wherever it stands, quotes inside an argument,
// tabs; a backslash and a quote, as the C runtime writes a quote, leave
// a path that does not exist.
TEST_F(Win32CommandLine, AsTypedAtCmd) {
    const std::string d = dir.dos();
    const std::string ab = d + "\\a b\\*.*", c = d + "\\c\\*.*";
    const Case cases[] = {
        {"\"" + d + "\\a b\\\" /1", {ab}, {"1 Files,  1 Used"}, "status=0"},
        {"/6 \"" + d + "\\a b\\\" " + d + "\\c",
         {ab, c},
         {"1 Files,  1 Used", "1 Files,  2 Used"},
         "status=0"},
        {"/6 " + d + "\\c \"" + d + "\\a b\\\"",
         {c, ab},
         {"1 Files,  2 Used", "1 Files,  1 Used"},
         "status=0"},
        {"/1 \"*.txt\"", {d + "\\*.txt"}, {"2 Files,  12 Used"}, "status=0"},
        {"/1 a\" \"b.txt", {d + "\\a b.txt"}, {"1 Files,  8 Used"}, "status=0"},
        {"/1 \"a b\"\\in_ab.txt", {d + "\\a b\\in_ab.txt"}, {"1 Files,  1 Used"}, "status=0"},
        {"/1\t\"a b\\\"\t", {ab}, {"1 Files,  1 Used"}, "status=0"},
        {"/1 \"a b\\", {ab}, {"1 Files,  1 Used"}, "status=0"},  // a quote left open
        {"/1 \"\"x.txt", {d + "\\x.txt"}, {"1 Files,  4 Used"}, "status=0"},
        {"/1 a\\\"b.txt", {}, {}, "ERROR_PATH_NOT_FOUNDstatus=1"},
        {"/1 \"" + d + "\\x.txt\\\"y\"", {}, {}, "ERROR_PATH_NOT_FOUNDstatus=1"},
    };
    std::wstring cmd(MAX_PATH, L'\0');
    cmd.resize(GetSystemDirectoryW(&cmd[0], MAX_PATH));
    cmd += L"\\cmd.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string batch =
            "@\"" + narrow(qv_path()) + "\" " + c.line + "\r\n@echo status=%ERRORLEVEL%\r\n";
        const HANDLE file = CreateFileW(dir.at(L"run.bat").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        const BOOL wrote =
            WriteFile(file, batch.data(), static_cast<DWORD>(batch.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_TRUE(wrote && written == batch.size());
        // In a console of its own: wine's cmd starts no program without one.
        const ProgramRun run =
            run_command_line(cmd, L"cmd.exe /c run.bat", dir.path(), {}, CREATE_NO_WINDOW);
        const Listed got = listed(run.output);
        EXPECT_EQ(c.filespecs, got.filespecs) << run.output;
        EXPECT_EQ(c.summaries, got.summaries) << run.output;
        EXPECT_EQ(c.rest, got.rest) << run.output;
    }
    DeleteFileW(dir.at(L"run.bat").c_str());
}

// Written by a caller that quotes by the C runtime's rules, as wine's
// launcher, Python and .NET do: a final '\' in quotes comes doubled, which
// is one separator; an argument's own quote comes after a backslash, and
// leaves a path that does not exist.
TEST_F(Win32CommandLine, AsQuotedByTheCRuntimesRules) {
    const std::string d = dir.dos();
    const std::string ab = d + "\\a b\\*.*", c = d + "\\c\\*.*";
    const Case cases[] = {
        {"/1 \"" + d + "\\a b\\\\\"", {ab}, {"1 Files,  1 Used"}, ""},
        {"\"" + d + "\\a b\\\\\" /1", {ab}, {"1 Files,  1 Used"}, ""},
        // Every argument in quotes, as some callers write them.
        {"\"/6\" \"" + d + "\\a b\\\\\" \"" + d + "\\c\\\\\"",
         {ab, c},
         {"1 Files,  1 Used", "1 Files,  2 Used"},
         ""},
        {"/1 \"" + d + "\\*.txt\"", {d + "\\*.txt"}, {"2 Files,  12 Used"}, ""},
        {"/1 \"" + d + "\\a b.txt\"", {d + "\\a b.txt"}, {"1 Files,  8 Used"}, ""},
        // a"b.txt and C:\...\x.txt\"y, their quotes escaped: read as
        // a\b.txt and C:\...\x.txt\\\y, paths that do not exist.
        {"/1 a\\\"b.txt", {}, {}, "ERROR_PATH_NOT_FOUND"},
        {"/1 \"" + d + "\\x.txt\\\\\\\"y\"", {}, {}, "ERROR_PATH_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::wstring line = L"\"" + qv_path() + L"\" " + widen(c.line);
        const ProgramRun run = run_command_line(qv_path(), line, dir.path());
        EXPECT_EQ(c.rest.empty() ? 0u : 1u, run.status) << run.output;
        const Listed got = listed(run.output);
        EXPECT_EQ(c.filespecs, got.filespecs) << run.output;
        EXPECT_EQ(c.summaries, got.summaries) << run.output;
        EXPECT_EQ(c.rest, got.rest) << run.output;
    }
    // The same through this program's own quoting of each argument.
    const ProgramRun run = run_qv({"/6", d + "\\a b\\", d + "\\c\\"});
    EXPECT_EQ(0u, run.status) << run.output;
    EXPECT_EQ(std::vector<std::string>({ab, c}), listed(run.output).filespecs) << run.output;
    const ProgramRun quote = run_qv({"/1", d + "\\x\"y.txt"});
    EXPECT_EQ(1u, quote.status) << quote.output;
    EXPECT_EQ("ERROR_PATH_NOT_FOUND", quote.output);
}

}  // namespace
