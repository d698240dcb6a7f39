/*
 * Prepares folders and files inside a wine prefix and runs programs there through the wine-run
 * launcher. The launcher, qv.exe and the prefix are located by environment variables. A folder
 * keeps two spellings of one place: the Linux path serves direct system calls, the DOS path goes
 * into command lines for wine. Files and times are therefore made without starting wine, while
 * attributes need a wine process. The launch helpers put wine-run ahead of the arguments and
 * discard standard error, so wine's diagnostics stay out of the results.
 */
#include "wine_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// qv.exe chooses its code page from QV_CODEPAGE and wine takes its own from
// the locale: the tests set them where they mean to.
const bool kPlainLocale = [] {
    // Runs during static initialisation, so programs the tests start later do not inherit the
    // caller's value.
    unsetenv("QV_CODEPAGE");
    return true;
}();

}  // namespace

namespace {

std::string from_environment(const char* name) {
    // getenv gives null for an unset name, from which a std::string must not be built; callers get
    // "" and can test empty().
    const char* value = std::getenv(name);
    return value ? value : "";
}

void set_local_time(const std::string& path, int year, int month, int day, int hours, int minutes,
                    int seconds) {
    const std::time_t moment = local_time(year, month, day, hours, minutes, seconds);
    const struct timespec times[2] = {{moment, 0}, {moment, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

std::string qv_exe() { return from_environment("QV_EXE"); }
std::string wine_run() { return from_environment("QV_WINE_RUN"); }
std::string wine_prefix() { return from_environment("QV_WINEPREFIX"); }

DriveCFolder::DriveCFolder() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter the folders within one:
    // process 4711 starts with qv-host-4711-0.
    const std::string name =
        "qv-host-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    path_ = wine_prefix() + "/drive_c/" + name;
    dos_ = "C:\\" + name;
    std::error_code ignored;
    // Process ids recur, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_, ignored);
}

DriveCFolder::~DriveCFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which in a destructor would end
    // the program.
    std::filesystem::remove_all(path_, ignored);
}

void DriveCFolder::make_file(const std::string& name, unsigned long long size, int year, int month,
                             int day, int hours, int minutes, int seconds) {
    const std::string path = path_ + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    // Extends the empty file with zero bytes; nothing is written.
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(size)));
    close(fd);
    // Comes last because changing the size also updates the modification time.
    set_local_time(path, year, month, day, hours, minutes, seconds);
}

void DriveCFolder::make_dir(const std::string& name, int year, int month, int day, int hours,
                            int minutes, int seconds) {
    const std::string path = path_ + "/" + name;
    ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path;
    // Entries added to this folder later would change its time again.
    set_local_time(path, year, month, day, hours, minutes, seconds);
}

::testing::AssertionResult DriveCFolder::attrib(const std::string& flags,
                                                const std::string& name) const {
    Launch launch;
    launch.err = Stderr::Null;
    const ProcessResult run =
        run_program({wine_run(), "attrib", flags, dos_ + "\\" + name}, launch);
    if (run.status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "attrib " << flags << " " << name << ": status " << run.status << "\n"
           << run.output;
}

unsigned long long DriveCFolder::available() const {
    struct statvfs vfs;
    if (statvfs(path_.c_str(), &vfs) != 0) return 0;
    // f_bavail counts blocks of f_frsize bytes; widening first keeps the product in 64 bits.
    return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
}

ProcessResult run_qv_without_terminal(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> argv = {wine_run(), qv_exe()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Launch launch;
    launch.err = Stderr::Null;
    launch.environment = environment;
    return run_program(argv, launch);
}

ProcessResult run_wine_within(const std::vector<std::string>& argv, int seconds, bool* in_time) {
    std::vector<std::string> command = {wine_run()};
    command.insert(command.end(), argv.begin(), argv.end());
    Launch launch;
    launch.err = Stderr::Null;
    launch.seconds = seconds;
    const ProcessResult result = run_program(command, launch);
    *in_time = result.in_time;
    return result;
}

std::string wine_colors(const std::string& runs) {
    std::istringstream in(runs);
    std::string token, out;
    while (in >> token) {
        const std::size_t star = token.find('*');
        // A token without a star stands for one cell: "E*2 7" gives "EE-".
        const int count = star == std::string::npos ? 1 : std::stoi(token.substr(star + 1));
        out.append(static_cast<std::size_t>(count), token[0] == '7' ? '-' : token[0]);
    }
    return out;
}
