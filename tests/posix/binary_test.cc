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
