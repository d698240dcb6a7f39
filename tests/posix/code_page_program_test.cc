// The real program in the code page in force, chosen by the option, the
// variable and the locale: on real directories, as plain text and on a
// real terminal (tmux, whose own locale stays UTF-8: only qv's is set).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fs_support.h"
#include "support.h"
#include "tmux.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

const char kRuleTop[] =
    "───────────────────┬───────────────────┬───────────────────┬───────────────────";
const char kRuleBottom[] =
    "───────────────────┴───────────────────┴───────────────────┴───────────────────";
const char kCyrillic[] = "readme   txt      0│ОТЧЁТ    ДОК      0│                   │";
const char kQuestionMarks[] = "?????    ???      0│readme   txt      0│                   │";
const char kTryHelp[] = "Try 'qv --help' for more information.\n";

// A directory with ОТЧЁТ.ДОК and readme.txt.
class CodePageProgram : public ::testing::Test {
protected:
    CodePageProgram() {
        make_file(dir.at("ОТЧЁТ.ДОК"));
        make_file(dir.at("readme.txt"));
    }

    // qv with `args` in the directory, in a new session: every variable that
    // chooses the page empty (the test's own do not choose) but those of
    // `environment`.
    ProcessResult run(const Environment& environment, const std::vector<std::string>& args) {
        Launch launch;
        launch.err = Stderr::Capture;
        launch.directory = dir.path();
        launch.environment = {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", ""}, {"QV_CODEPAGE", ""}};
        launch.environment.insert(launch.environment.end(), environment.begin(), environment.end());
        std::vector<std::string> argv = {QV_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, launch);
    }

    TempDir dir;
};

TEST_F(CodePageProgram, OptionOverVariableOverLocale) {
    struct Case {
        Environment environment;
        std::vector<std::string> options;
        const char* row;
    } cases[] = {
        {{{"LANG", "ru_RU.UTF-8"}}, {}, kCyrillic},
        {{{"LANG", "C"}}, {}, kQuestionMarks},
        {{}, {}, kQuestionMarks},
        {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, {}, kQuestionMarks},
        {{{"LC_CTYPE", "ru_RU.UTF-8"}, {"LANG", "C"}}, {}, kCyrillic},
        {{{"LANG", "ru_RU.KOI8-R"}}, {}, kQuestionMarks},  // its names are not UTF-8
        {{{"LANG", "uk_UA.UTF-8"}}, {}, kCyrillic},        // 1125
        {{{"LANG", "de_DE.UTF-8"}}, {}, kQuestionMarks},   // 850
        {{{"QV_CODEPAGE", "437"}, {"LANG", "ru_RU.UTF-8"}}, {}, kQuestionMarks},
        {{{"QV_CODEPAGE", "cp866"}, {"LANG", "C"}}, {}, kCyrillic},
        {{{"QV_CODEPAGE", "auto"}, {"LANG", "ru_RU.UTF-8"}}, {}, kCyrillic},
        {{{"QV_CODEPAGE", "437"}}, {"--codepage=866"}, kCyrillic},
        {{{"QV_CODEPAGE", "ibm866"}, {"LANG", "C"}}, {"--codepage=auto"}, kCyrillic},
        {{{"LANG", "ru_RU.UTF-8"}}, {"--cod=437"}, kQuestionMarks},
        {{{"LANG", "ru_RU.UTF-8"}}, {"--codepage=437", "--codepage=866"}, kCyrillic},
        // The variable is not read once the option has chosen.
        {{{"QV_CODEPAGE", "874"}}, {"--codepage=866"}, kCyrillic},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& v : c.environment) trace += v.first + "=" + v.second + " ";
        for (const std::string& o : c.options) trace += o + " ";
        SCOPED_TRACE(trace);
        std::vector<std::string> args = c.options;
        args.push_back("/4");
        const ProcessResult r = run(c.environment, args);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.errors);
        const std::vector<std::string> lines = lines_of(r.output);
        ASSERT_EQ(5u, lines.size()) << r.output;
        EXPECT_EQ(kRuleTop, lines[1]);
        EXPECT_EQ(c.row, lines[2]);
        EXPECT_EQ(kRuleBottom, lines[3]);
    }
}

TEST_F(CodePageProgram, PageNotOfferedEndsTheRunAndListsNothing) {
    const std::string pages =
        "  - '437', '720', '737', '775', '850', '852', '855', '857', '858', '860',\n"
        "    '861', '862', '863', '865', '866', '869', '1125'\n"
        "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
        "  - 'auto'\n";
    struct Case {
        Environment environment;
        std::vector<std::string> args;
        std::string errors;
    } cases[] = {
        {{},
         {"--codepage=864"},
         "qv: invalid argument '864' for '--codepage'\nValid arguments are:\n" + pages + kTryHelp},
        {{{"LANG", "ru_RU.UTF-8"}},
         {"/C", "--cod=cp874"},
         "qv: invalid argument 'cp874' for '--codepage'\nValid arguments are:\n" + pages +
             kTryHelp},
        {{},
         {"--codepage"},
         std::string("qv: option '--codepage' requires an argument\n") + kTryHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? c.environment[0].second : c.args[0]);
        const ProcessResult r = run(c.environment, c.args);
        EXPECT_EQ(1, r.status);
        // Option C cleared first: its two line ends, and nothing listed.
        EXPECT_EQ(c.args.size() > 1 && c.args[0] == "/C" ? "\n\n" : "", r.output);
        EXPECT_EQ(c.errors, r.errors);
    }
}

// A value of QV_CODEPAGE that names no page never stops a run: one line
// says so, and the run goes on as if the variable were not set; where an
// option chooses the page, the variable is not read at all.
TEST_F(CodePageProgram, WrongVariableIsSaidAndLeftAside) {
    const std::string warning =
        "qv: QV_CODEPAGE: ignoring the invalid value 'xyz'; it takes 437, 720, 737, 775, 850, "
        "852, 855, 857, 858, 860, 861, 862, 863, 865, 866, 869, 1125, cpN, ibmN or auto\n";
    struct Case {
        std::vector<std::string> args;
        const char* output_starts;
        bool warned;
    } cases[] = {
        {{"--help"}, "QV (Quervan) Utility", true}, {{"--version"}, "qv ", true},
        {{"/?"}, "QV (Quervan) Utility", true},     {{}, "Vol: ", true},
        {{"--codepage=auto", "/1"}, "Vol: ", true}, {{"--codepage=850"}, "Vol: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "a listing" : c.args[0]);
        const ProcessResult r = run({{"QV_CODEPAGE", "xyz"}, {"LANG", "ru_RU.UTF-8"}}, c.args);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(0u, r.output.find(c.output_starts)) << r.output;
        EXPECT_EQ(c.warned ? warning : "", r.errors);
    }
    // As if unset: the locale's page (866 for Russian) shows the Cyrillic names.
    const ProcessResult listed = run({{"QV_CODEPAGE", "xyz"}, {"LANG", "ru_RU.UTF-8"}}, {"/1"});
    const ProcessResult unset = run({{"LANG", "ru_RU.UTF-8"}}, {"/1"});
    // The free figure aside: other programs write meanwhile.
    EXPECT_EQ(unset.output.substr(0, unset.output.rfind(" Alloc,")),
              listed.output.substr(0, listed.output.rfind(" Alloc,")));
    EXPECT_NE(std::string::npos, listed.output.find("\xD0\x9E\xD0\xA2\xD0\xA7")) << listed.output;
}

// "--c" and "--co" are still --color: colours into the pipe, or none.
TEST_F(CodePageProgram, ShortenedColorIsStillColor) {
    const ProcessResult always = run({}, {"--c"});
    EXPECT_EQ(0, always.status);
    EXPECT_NE(std::string::npos, always.output.find("\x1b[0;96;40mVol:")) << always.output;
    const ProcessResult never = run({}, {"--co=never"});
    EXPECT_EQ(0, never.status);
    EXPECT_EQ(std::string::npos, never.output.find('\x1b')) << never.output;
}

// Typed in small letters, the name finds the file in capitals: in 866 they
// are one letter's two cases; in 437 they are no characters of the page.
TEST_F(CodePageProgram, NameInSmallLettersFindsTheCapitals) {
    const ProcessResult found = run({{"LANG", "ru_RU.UTF-8"}}, {"отчёт.док"});
    EXPECT_EQ(0, found.status);
    const std::vector<std::string> lines = lines_of(found.output);
    ASSERT_EQ(5u, lines.size()) << found.output;
    EXPECT_EQ("Vol: ", lines[0].substr(0, 5));
    EXPECT_EQ("\\отчёт.док", lines[0].substr(lines[0].size() - std::string("\\отчёт.док").size()));
    EXPECT_EQ("ОТЧЁТ    ДОК      0│                   │                   │", lines[2]);
    const ProcessResult not_found = run({{"LANG", "C"}}, {"отчёт.док"});
    EXPECT_EQ(1, not_found.status);
    EXPECT_NE(std::string::npos, not_found.output.find("ERROR_NO_MORE_FILES")) << not_found.output;
}

// Turkish names by their capitals in 857, as the locale, the variable or the
// option chooses it: I finds ı and İ finds i, and the ASCII pair still
// holds; a name as the directory has it is that name alone.
TEST_F(CodePageProgram, TurkishCapitalsFindTheirSmallLetters) {
    make_file(dir.at("ışık.txt"));
    make_file(dir.at("istanbul.txt"));
    ASSERT_EQ(0, mkdir(dir.at("ılık").c_str(), 0700));
    make_file(dir.at("ılık/iç.txt"));
    const std::string empty = "                   │";
    struct Case {
        Environment environment;
        std::vector<std::string> args;
        std::string row;
    } cases[] = {
        {{{"QV_CODEPAGE", "857"}}, {"IŞIK.TXT"}, "ışık     txt      0│" + empty + empty},
        {{}, {"--codepage=857", "İSTANBUL.TXT"}, "istanbul txt      0│" + empty + empty},
        {{{"LANG", "tr_TR.UTF-8"}}, {"ILIK/İÇ.TXT"}, "iç       txt      0│" + empty + empty},
        {{{"LANG", "tr_TR.UTF-8"}}, {"ISIK*"}, ""},  // ş is no s
        {{{"LANG", "tr_TR.UTF-8"}}, {"README.TXT"}, "readme   txt      0│" + empty + empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult r = run(c.environment, c.args);
        const std::vector<std::string> lines = lines_of(r.output);
        if (c.row.empty()) {
            EXPECT_EQ(1, r.status);
            EXPECT_NE(std::string::npos, r.output.find("ERROR_NO_MORE_FILES")) << r.output;
            continue;
        }
        EXPECT_EQ(0, r.status);
        ASSERT_EQ(5u, lines.size()) << r.output;
        EXPECT_EQ(c.row, lines[2]);
    }

    // With IŞIK.TXT beside ışık.txt, each name typed as it is names itself
    // alone; a pattern finds both.
    make_file(dir.at("IŞIK.TXT"));
    const ProcessResult capitals = run({{"QV_CODEPAGE", "857"}}, {"IŞIK.TXT"});
    EXPECT_EQ(0, capitals.status);
    ASSERT_EQ(5u, lines_of(capitals.output).size()) << capitals.output;
    EXPECT_EQ("IŞIK     TXT      0│" + empty + empty, lines_of(capitals.output)[2]);
    const ProcessResult small = run({{"QV_CODEPAGE", "857"}}, {"ışık.txt"});
    EXPECT_EQ(0, small.status);
    ASSERT_EQ(5u, lines_of(small.output).size()) << small.output;
    EXPECT_EQ("ışık     txt      0│" + empty + empty, lines_of(small.output)[2]);
    const ProcessResult both = run({{"QV_CODEPAGE", "857"}}, {"işik.*"});
    EXPECT_EQ(0, both.status);
    ASSERT_EQ(5u, lines_of(both.output).size()) << both.output;
    EXPECT_NE(std::string::npos, lines_of(both.output)[2].find("IŞIK     TXT      0│"));
    EXPECT_NE(std::string::npos, lines_of(both.output)[2].find("ışık     txt      0│"));
}

// On a real terminal, the listing in the page that qv's locale gives; tmux
// itself reads the pane as UTF-8 whatever qv's locale.
TEST_F(CodePageProgram, OnATerminalInThePageOfTheLocale) {
    struct Case {
        const char* lang;
        const char* row;
    } cases[] = {
        {"ru_RU.UTF-8", kCyrillic},
        {"C", kQuestionMarks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TmuxSession tmux;
        ASSERT_TRUE(tmux.started()) << tmux.error();
        tmux.write_script("run", {QV_BINARY, "/4", "C:" + dir.path()},
                          std::string("LANG=") + c.lang + "; export LANG");
        tmux.run("./run; echo status=$?");
        ASSERT_TRUE(screen_shows(tmux, "status=0", 30000));
        const TmuxScreen s = tmux.capture();
        std::size_t row = 0;
        while (row < s.text.size() && s.text[row].find("readme") == std::string::npos) ++row;
        ASSERT_TRUE(row > 0 && row + 1 < s.text.size()) << s.joined();
        EXPECT_EQ(kRuleTop, s.text[row - 1]);
        EXPECT_EQ(c.row, s.text[row]);
        EXPECT_EQ(kRuleBottom, s.text[row + 1]);
    }
}

}  // namespace
