// The real program, started in a new session with no terminal.
#include <gtest/gtest.h>

#include "fs_support.h"

namespace {

TEST(Binary, HelpGoesToStandardOutput) {
    ProcessResult r = run_qv({"/?"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.output.find("QV (Quervan) Utility - Version 1.4 - 1/18/91\n\n"));
    EXPECT_EQ(std::string::npos, r.output.find('\x1b'));
    EXPECT_EQ("    Drive, directory name and filename wildcards may be used\n",
              r.output.substr(r.output.rfind("    Drive")));
}

// What the shell hands over: absolute paths, option letters, long options.
TEST(Binary, ArgumentsAsTheShellHandsThemOver) {
    TempDir tmp;
    make_file(tmp.at("a.txt"));
    const std::string usage =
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
    const std::string try_help = "Try 'qv --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output_start;  // what standard output begins with
        std::string errors;        // all of standard error
    } cases[] = {
        // A missing path is the scan's error, never options.
        {{"/usr/local/typo/x"}, 1, "ERROR_PATH_NOT_FOUND", ""},
        {{tmp.at("missing/x")}, 1, "ERROR_PATH_NOT_FOUND", ""},
        {{"/mnt/qv-no-such-backup/x", "/1"}, 1, "ERROR_PATH_NOT_FOUND", ""},
        {{"/"}, 0, "Vol:", ""},
        {{"--no-color"}, 1, "", "qv: unrecognized option '--no-color'\n" + try_help},
        {{"--color=bogus", tmp.path()},
         1,
         "",
         "qv: invalid argument 'bogus' for '--color'\n"
         "Valid arguments are:\n"
         "  - 'always', 'yes', 'force'\n"
         "  - 'never', 'no', 'none'\n"
         "  - 'auto', 'tty', 'if-tty'\n" +
             try_help},
        {{"/?"}, 0, usage, ""},
        {{"--help"}, 0, usage + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ProcessResult r = run_qv(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.output_start, r.output.substr(0, c.output_start.size())) << r.output;
        EXPECT_EQ(c.errors, r.errors);
        if (c.output_start.empty()) {
            EXPECT_EQ("", r.output);
        }
    }
    // The root, its header naming C:\*.*.
    const ProcessResult root = run_qv({"/"});
    EXPECT_NE(std::string::npos, root.output.find("Filespec: C:\\*.*\n")) << root.output;
    // /? alone is the usage text, byte for byte; --help adds the port's options.
    EXPECT_EQ(usage, run_qv({"/?"}).output);
    const std::string help = run_qv({"--help"}).output;
    for (const char* word : {"--version", "--color", "--help", "man qv"})
        EXPECT_NE(std::string::npos, help.find(word, usage.size())) << word;
}

TEST(Binary, InvalidPath) {
    ProcessResult r = run_qv({"C:\\.."});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("Invalid path\n", r.output);

    r = run_qv({"/C", "E:relative"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("\n\nInvalid path\n", r.output);
}

TEST(Binary, OutputThatCannotBeWrittenFails) {
    TempDir tmp;
    make_file(tmp.at("a.txt"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/?"}, std::vector<std::string>{"/1", dos_path(tmp.path())}}) {
        EXPECT_EQ(0, run_qv(args).status) << args[0];
        EXPECT_EQ(1, run_qv(args, Stdout::Closed).status) << args[0];
        EXPECT_EQ(1, run_qv(args, Stdout::DevFull).status) << args[0];
    }
}

TEST(ErrorNames, TheBinaryWritesTheNameAfterTheLineEndsOfOptionC) {
    TempDir tmp;
    struct Case {
        std::vector<std::string> args;
        const char* output;
    } cases[] = {
        {{"/C", "C:/no/such/dir"}, "\n\nERROR_PATH_NOT_FOUND"},
        {{"C:/no/such/dir", "/c"}, "\n\nERROR_PATH_NOT_FOUND"},
        {{"D:\\"}, "Undefined Error 15"},
        {{dos_path(tmp.path()) + "\\*.none"}, "ERROR_NO_MORE_FILES"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run_qv(c.args);
        EXPECT_EQ(1, r.status) << c.args[0];
        EXPECT_EQ(c.output, r.output) << c.args[0];
    }
}

}  // namespace
