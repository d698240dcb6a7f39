// What a large directory costs the real program: calls counted with strace.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "fs_support.h"

namespace {

const char* const kStatCalls[] = {"newfstatat", "fstatat64", "statx",   "stat",   "lstat",
                                  "fstat",      "stat64",    "lstat64", "fstat64"};

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The calls of the stat family in a summary of strace -c.
long stat_calls_in_summary(const std::string& summary) {
    long total = 0;
    std::istringstream lines(summary);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() < 5) continue;
        for (const char* name : kStatCalls)
            if (w.back() == name) total += std::stol(w[3]);
    }
    return total;
}

// The calls of all kinds in a summary of strace -c: its total line.
long calls_in_summary(const std::string& summary) {
    std::istringstream lines(summary);
    std::string line;
    long total = -1;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.size() >= 5 && w.back() == "total") total = std::stol(w[3]);
    }
    return total;
}

// The calls that `command` makes, run in `directory`, as strace -c -f counts them.
long calls_of(const TempDir& tmp, std::vector<std::string> command, const std::string& directory) {
    const std::string summary = tmp.at("calls.strace");
    command.insert(command.begin(), {"strace", "-c", "-f", "-o", summary});
    Launch launch;
    launch.directory = directory;
    launch.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak checks under a tracer
    const ProcessResult r = run_program(command, launch);
    EXPECT_EQ(0, r.status) << r.output;
    return calls_in_summary(read_all(summary));
}

// True when a traced stat call names one of the entries "f000000" ... .
bool is_entry_stat(const std::string& line) {
    const size_t at = line.find("\"f");
    if (at == std::string::npos || line.size() < at + 9 || line[at + 8] != '"') return false;
    for (size_t i = at + 2; i < at + 8; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    return true;
}

// Fills `dir` with `count` hard links to files outside it (one call each,
// so that the test makes its tree quickly; ext4 allows 65000 links a file).
void fill_with_links(const TempDir& tmp, const std::string& dir, int count) {
    ASSERT_EQ(0, mkdir(tmp.at(dir).c_str(), 0755));
    char name[32];
    for (int i = 0; i < count; ++i) {
        const std::string base = tmp.at("base" + std::to_string(i / 50000));
        if (i % 50000 == 0) make_file(base);
        std::snprintf(name, sizeof name, "/f%06d", i);
        ASSERT_EQ(0, link(base.c_str(), (tmp.at(dir) + name).c_str())) << i;
    }
}

TEST(Scale, OneStatCallPerEntryTwoForADanglingLink) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.at("one").c_str(), 0755));
    make_file(tmp.at("one/f"));
    ASSERT_NO_FATAL_FAILURE(fill_with_links(tmp, "many", 1999));
    ASSERT_EQ(0, symlink("nowhere", tmp.at("many/dangling").c_str()));

    long calls[2];
    const char* dirs[2] = {"one", "many"};
    for (int i = 0; i < 2; ++i) {
        const std::string summary = tmp.at(std::string(dirs[i]) + ".strace");
        const ProcessResult r = run_command(
            {"strace", "-c", "-f", "-o", summary, QV_BINARY, dos_path(tmp.at(dirs[i]))});
        ASSERT_EQ(0, r.status) << r.output;
        calls[i] = stat_calls_in_summary(read_all(summary));
    }
    // "many" holds 2000 entries besides "." and "..", "one" holds 1: the
    // difference is 1999 entries, one call each, and the dangling link's second.
    std::printf("[ figures  ] stat calls: 1 entry %ld, 2000 entries (1 dangling) %ld\n", calls[0],
                calls[1]);
    EXPECT_EQ(1999 + 1, calls[1] - calls[0]);
}

// Ten times the table's capacity: the run must stop at the 2,001st entry
// and read no more of the directory than the reads that brought it.
TEST(Scale, TwentyThousandEntriesEndAtThe2001stWithoutReadingTheRest) {
    TempDir tmp;
    ASSERT_NO_FATAL_FAILURE(fill_with_links(tmp, "big", 20000));
    const std::string big = dos_path(tmp.at("big"));

    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = run_qv({big});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("Undefined Error 1000", r.output);
    // How long it took is a figure, not a check: the reads below show what
    // it must not do.
    std::printf("[ figures  ] 20000 entries: ended after %.3f s\n", seconds);

    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    const std::string trace = tmp.at("big.strace");
    const ProcessResult traced =
        run_command({"strace", "-f", "-o", trace, "-e",
                     "trace=getdents64,%stat,%lstat,%fstat,?statx", QV_BINARY, big});
    EXPECT_EQ(1, traced.status);
    EXPECT_EQ("Undefined Error 1000", traced.output);
    const std::string text = read_all(trace);
    long entries_read = 0, getdents = 0, stats = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getdents64(3, 0x5562 /* 1024 entries */, 32768) = 32752
        const size_t count = line.find("/* ");
        if (line.find("getdents") != std::string::npos && count != std::string::npos) {
            ++getdents;
            entries_read += std::stol(line.substr(count + 3));
        } else if (line.find("stat") != std::string::npos && is_entry_stat(line)) {
            ++stats;
        }
    }
    std::printf(
        "[ figures  ] 20000 entries: %ld getdents calls read %ld entries, %ld entries "
        "stat'ed\n",
        getdents, entries_read, stats);
    EXPECT_EQ(2001, stats);  // the 2001st is described before it is found too many
    EXPECT_GE(entries_read, 2001);
    EXPECT_LT(entries_read, 10000);
}

// The entries that getdents delivered to a traced run, from its strace log.
long entries_read_in(const std::string& trace) {
    long entries = 0;
    std::istringstream lines(read_all(trace));
    for (std::string line; std::getline(lines, line);) {
        // getdents64(3, 0x5562 /* 1024 entries */, 32768) = 32752
        const size_t count = line.find("/* ");
        if (line.find("getdents") != std::string::npos && count != std::string::npos)
            entries += std::stol(line.substr(count + 3));
    }
    return entries;
}

TEST(Scale, NamedDirectoryIsFoundWithoutReadingItsParent) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_NO_FATAL_FAILURE(fill_with_links(tmp, "big", 2000));
    ASSERT_EQ(0, mkdir(tmp.at("big/empty").c_str(), 0755));
    const std::string trace = tmp.at("empty.strace");
    const ProcessResult r = run_command({"strace", "-f", "-o", trace, "-e", "trace=getdents64",
                                         QV_BINARY, dos_path(tmp.at("big/empty"))});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("0 Files,")) << r.output;
    // "." and ".." of the empty directory, not the 2,000 entries beside it.
    EXPECT_LT(entries_read_in(trace), 100);
}

// An empty directory's listing asks the system little beyond what starting
// a program takes: no time zone (no time is shown), no status of "." and
// "..", no second look at standard output, no mounts read for a label.
TEST(Scale, AnEmptyListingMakesFewCalls) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers make calls of their own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers make calls of their own";
#endif
#endif
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.at("empty").c_str(), 0755));
    const long started = calls_of(tmp, {"true"}, tmp.path());  // the loader's and the exit
    const long listed = calls_of(tmp, {QV_BINARY}, tmp.at("empty"));
    std::printf("[ figures  ] an empty listing: %ld calls, a program that does nothing %ld\n",
                listed, started);
    ASSERT_GT(started, 0);
    // 50 in all where starting takes 29, as it does on glibc.
    EXPECT_LE(listed - started, 21);
}

// On a file system that keeps no label (tmpfs), the mounts are not read
// to look for one; the label stays empty.
TEST(Scale, NoMountsReadForALabelThatCannotBe) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    std::string where = "/dev/shm";
    struct statfs fs;
    bool mounted = false;
    if (statfs(where.c_str(), &fs) != 0 || fs.f_type != TMPFS_MAGIC) {
        where = tmp.at("tmpfs");
        mkdir(where.c_str(), 0755);
        mounted = geteuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted) GTEST_SKIP() << "no tmpfs here, and none may be mounted";
    }
    TempDir inside_tmp;  // for the trace, outside the tmpfs
    const std::string dir = where + "/qv-label-" + std::to_string(getpid());
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    make_file(dir + "/f");
    const std::string trace = inside_tmp.at("label.strace");
    const ProcessResult r = run_command(
        {"strace", "-f", "-o", trace, "-e", "trace=openat,open", QV_BINARY, dos_path(dir)});
    unlink((dir + "/f").c_str());
    rmdir(dir.c_str());
    if (mounted) umount(where.c_str());
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("Vol:    Filespec:")) << r.output;
    const std::string text = read_all(trace);
    EXPECT_EQ(std::string::npos, text.find("mountinfo")) << text;
}

// The names a shell expands in one directory: one read of it tells which
// are directories, and each is stat'ed once, to be listed; two names are
// looked up alone, and the directory is not read.
TEST(Scale, ManyNamesOfOneDirectoryAreOneReadAndOneStatEach) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_NO_FATAL_FAILURE(fill_with_links(tmp, "many", 2000));
    // What a shell makes of many/f*, and of two of them.
    std::vector<std::string> all = {"/1"}, two = {"/1", "many/f000001", "many/f001999"};
    char name[32];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "many/f%06d", i);
        all.push_back(name);
    }
    struct Case {
        const std::vector<std::string>* arguments;
        long entries_read_below, stats_below;
    } cases[] = {
        // 2,000 names: the 2,002 entries read once, and one stat each.
        {&all, 2 * 2002, 2000 + 10},
        {&two, 1, 2 * 2 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments->size());
        const std::string trace = tmp.at("names.strace");
        std::vector<std::string> command = {
            "strace", "-f", "-o", trace, "-e", "trace=getdents64,%stat,%lstat,%fstat,?statx",
            QV_BINARY};
        command.insert(command.end(), c.arguments->begin(), c.arguments->end());
        Launch launch;
        launch.directory = tmp.path();
        launch.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // no leak checks under a tracer
        const ProcessResult r = run_program(command, launch);
        ASSERT_EQ(0, r.status) << r.output;
        long stats = 0;
        std::istringstream lines(read_all(trace));
        for (std::string line; std::getline(lines, line);)
            if (line.find("stat") != std::string::npos && is_entry_stat(line)) ++stats;
        EXPECT_LT(entries_read_in(trace), c.entries_read_below);
        EXPECT_LT(stats, c.stats_below);
        EXPECT_GE(stats, static_cast<long>(c.arguments->size()) - 1);
    }
}

TEST(Scale, EachDirectoryOfTheFilespecIsOpenedOnce) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.at("first").c_str(), 0755));
    ASSERT_EQ(0, mkdir(tmp.at("first/second").c_str(), 0755));
    ASSERT_EQ(0, mkdir(tmp.at("first/second/third").c_str(), 0755));
    make_file(tmp.at("first/second/third/f.txt"));
    const std::string trace = tmp.at("walk.strace");
    const ProcessResult r = run_command({"strace", "-f", "-o", trace, "-e", "trace=openat",
                                         QV_BINARY, dos_path(tmp.at("first/second/third"))});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("1 Files,")) << r.output;
    // The scan searches twice (the directory, then what is in it); the path
    // is walked once.
    const std::string text = read_all(trace);
    for (const char* name : {"\"first\"", "\"second\"", "\"third\""}) {
        std::size_t opens = 0;
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + 1))
            ++opens;
        EXPECT_EQ(1u, opens) << name << "\n" << text;
    }
}

}  // namespace
