// The real program, started in a new session with no terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fs_support.h"
#include "support.h"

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
    const std::string usage = kUsage;
    const std::string try_help = "Try 'qv --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string output_start;  // what standard output begins with
        std::string errors;        // all of standard error
    } cases[] = {
        // A missing path is the scan's error, never options; standard error
        // names it and says why.
        {{"/usr/local/typo/x"},
         1,
         "ERROR_PATH_NOT_FOUND",
         "qv: /usr/local/typo/x: no such file or directory\n"},
        {{tmp.at("missing/x")},
         1,
         "ERROR_PATH_NOT_FOUND",
         "qv: " + tmp.at("missing/x") + ": no such file or directory\n"},
        {{"/mnt/qv-no-such-backup/x", "/1"},
         1,
         "ERROR_PATH_NOT_FOUND",
         "qv: /mnt/qv-no-such-backup/x: no such file or directory\n"},
        // A pattern of the root is a path: matching nothing, it fails.
        {{"/qv-no-such-*.json"},
         1,
         "ERROR_NO_MORE_FILES",
         "qv: /qv-no-such-*.json: no such file or directory\n"},
        // A DOS user's /w is a path here too: said so, with qv's options.
        {{"/w"},
         1,
         "ERROR_NO_MORE_FILES",
         "qv: /w: no such file or directory (qv's options are /1 /2 /4 /6 /C /D /F /K /N /S "
         "/?)\n"},
        {{"qv-typo.txt"}, 1, "ERROR_NO_MORE_FILES", "qv: qv-typo.txt: no such file or directory\n"},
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

// Standard error of the child, sent to a file of `dir` before qv starts.
std::function<int()> error_to(const std::string& path, const std::function<int()>& then = nullptr) {
    return [path, then] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0) return 126;
        close(fd);
        return then ? then() : 0;
    };
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A listing or message that cannot be written ends with status 1 and says
// why on standard error, as coreutils does; written, it says nothing there.
TEST(Binary, OutputThatCannotBeWrittenFailsWithTheReason) {
    TempDir tmp;
    const std::string dir = tmp.at("dir");
    mkdir(dir.c_str(), 0700);
    make_file(dir + "/a.txt");
    const std::string errors = tmp.at("errors");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/?"}, std::vector<std::string>{"/1", dos_path(dir)}}) {
        ProcessResult r =
            run_in_new_session(QV_BINARY, args, Stdout::Capture, "", error_to(errors));
        EXPECT_EQ(0, r.status) << args[0];
        EXPECT_EQ("", file_text(errors)) << args[0];
        const struct {
            Stdout out;
            int reason;
        } cases[] = {{Stdout::Closed, EBADF}, {Stdout::DevFull, ENOSPC}};
        for (const auto& c : cases) {
            r = run_in_new_session(QV_BINARY, args, c.out, "", error_to(errors));
            EXPECT_EQ(1, r.status) << args[0] << " " << std::strerror(c.reason);
            EXPECT_EQ(std::string("qv: write error: ") + std::strerror(c.reason) + "\n",
                      file_text(errors))
                << args[0];
        }
    }
}

// A disk that fills part way: the file is cut where the limit falls, and
// the write that failed says so.
TEST(Binary, ListingCutByAFullFileFailsWithTheReason) {
    TempDir tmp;
    const std::string dir = tmp.at("dir");
    mkdir(dir.c_str(), 0700);
    for (int i = 0; i < 300; ++i) make_file(dir + "/file" + std::to_string(i) + ".txt");
    const std::string out = tmp.at("out"), errors = tmp.at("errors");
    constexpr rlim_t kLimit = 4096;
    ProcessResult r = run_in_new_session(
        QV_BINARY, {"/1", dos_path(dir)}, Stdout::Capture, "", error_to(errors, [&] {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || dup2(fd, 1) < 0) return 126;
            close(fd);
            // Ignored, the signal of a file grown past its limit leaves the
            // write to fail with EFBIG, as a full disk makes it fail.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kLimit, kLimit};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 126;
        }));
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(kLimit, file_text(out).size());
    EXPECT_EQ(std::string("qv: write error: ") + std::strerror(EFBIG) + "\n", file_text(errors));
}

// Memory that runs out at any point of a run, from the table to the text
// put together at the end, ends it with status 1 and the reason on
// standard error, never with an abort. The limits step through the edge
// between a program that cannot start and one that lists the whole directory.
TEST(Binary, MemoryRunningOutEndsWithStatusOneAndTheReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
#endif
    TempDir tmp;
    const std::string dir = tmp.at("big");
    mkdir(dir.c_str(), 0700);
    for (int i = 0; i < 1900; ++i) make_file(dir + "/f" + std::to_string(i) + ".txt");
    const std::string errors = tmp.at("errors");
    int out_of_memory = 0, listed = 0;
    bool started = false;
    for (rlim_t kib = 256; kib <= 16384 && listed == 0; kib += 64) {
        ProcessResult r = run_in_new_session(QV_BINARY, {"/1", dos_path(dir)}, Stdout::Capture, "",
                                             error_to(errors, [kib] {
                                                 const rlimit limit{kib * 1024, kib * 1024};
                                                 return setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : 126;
                                             }));
        const std::string said = file_text(errors);
        // Too little even to load the program: the loader gives up (127), or
        // the system ends an exec it could not finish (SIGSEGV, SIGKILL).
        // Never an abort: that is the program's own failure.
        const bool not_loaded =
            r.status == 127 || r.status == 128 + SIGSEGV || r.status == 128 + SIGKILL;
        if (!started && not_loaded && r.output.empty()) continue;
        started = true;
        ASSERT_TRUE(r.status == 0 || r.status == 1)
            << kib << " KiB: status " << r.status << ", " << said;
        if (r.status == 0) {
            EXPECT_EQ("", said) << kib << " KiB";
            EXPECT_NE(std::string::npos, r.output.find("1,900 Files,")) << kib << " KiB";
            ++listed;
        } else if (said == "qv: out of memory\n") {
            // Out of memory while the run goes on, or too early for even the
            // exception that says so.
            EXPECT_EQ("", r.output) << kib << " KiB";
            ++out_of_memory;
        } else {
            // The entry table itself could not be had.
            EXPECT_EQ("Undefined Error 8", r.output) << kib << " KiB";
        }
    }
    EXPECT_GT(out_of_memory, 0);
    EXPECT_GT(listed, 0);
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
