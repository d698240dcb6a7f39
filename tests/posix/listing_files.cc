/*
 * Builds a small directory tree of real files with fixed sizes, modes and local times, and works
 * out from the operating system the values a listing of it should show. The constructor fills the
 * tree through make_file, which ends in set_time, so the entries carry known times whenever the
 * test runs. The const queries read the disk afresh at each call, so files added later by a test
 * are counted. System calls that fail throw std::runtime_error in most helpers, while label falls
 * back to empty text.
 */
#include "listing_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "code_page_glyphs.h"
#include "support.h"
#include "text/code_page_text.h"

// The sizes 104857 + 1234 + 0 + 12345 + 40960 give the 159,396 that the tests expect as used
// bytes, so a change here must be made there too.
ExampleDirectory::ExampleDirectory() {
    if (path.empty()) throw std::runtime_error("mkdtemp");
    make_file("BACKUP.ZIP", 104857, 1990, 10, 9, 17, 45, 10);
    make_file("MAKE.CMD", 1234, 1990, 6, 30, 7, 7, 14);
    make_file("NOTES", 0, 1991, 1, 2, 8, 0, 4);
    make_file("REPORT.TXT", 12345, 1990, 3, 7, 14, 5, 32);
    make_file("SETUP.EXE", 40960, 1990, 12, 24, 23, 59, 58);
    // Made read-only after make_file, which has to open it for writing.
    chmod((path + "/SETUP.EXE").c_str(), 0444);
    make_file(".profile", 10, 1999, 1, 1, 0, 0, 0);  // never listed, nor counted
    mkdir((path + "/SRC").c_str(), 0755);
    make_file("SRC/INNER.C", 10, 1990, 1, 1, 0, 0, 0);
    // Comes after INNER.C, because creating an entry in SRC updates the directory's own
    // modification time.
    set_time("SRC", 1990, 2, 11, 9, 30, 0);
}

std::string ExampleDirectory::filespec(const std::string& pattern) const {
    std::string filespec = "C:" + path + "/" + pattern;
    std::replace(filespec.begin(), filespec.end(), '/', '\\');
    return filespec;
}

std::string ExampleDirectory::header(const std::string& pattern) const {
    return "Vol: " + label() + "   Filespec: " + filespec(pattern);
}

unsigned long long ExampleDirectory::allocated(const std::string& pattern) const {
    unsigned long long total = 0;
    DIR* d = opendir(path.c_str());
    if (!d) throw std::runtime_error("opendir " + path);
    while (dirent* e = readdir(d)) {
        struct stat st;
        const std::string name = e->d_name;
        if (name[0] == '.' || fnmatch(pattern.c_str(), name.c_str(), 0) != 0 ||
            stat((path + "/" + name).c_str(), &st) != 0)
            continue;
        // st_blocks counts units of 512 bytes, whatever the file system's block size.
        if (S_ISREG(st.st_mode)) total += static_cast<unsigned long long>(st.st_blocks) * 512;
    }
    closedir(d);
    return total;
}

unsigned long long ExampleDirectory::available() const {
    struct statvfs vfs;
    if (statvfs(path.c_str(), &vfs) != 0) throw std::runtime_error("statvfs " + path);
    // f_bavail leaves out blocks reserved for root and is counted in units of f_frsize.
    return static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
}

std::string ExampleDirectory::label() const {
    std::string label;
#ifdef FS_IOC_GETFSLABEL
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char raw[FSLABEL_MAX + 1] = {};
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFSLABEL, raw) == 0)
        label = utf8_to_code_page(code_page_437(), raw);
    if (fd >= 0) close(fd);
#endif
    // Cut while each character is one code page byte; cutting the UTF-8 could split a character.
    if (label.size() > 11) label.resize(11);
    return code_page_to_utf8(code_page_437(), label);
}

void ExampleDirectory::make_file(const std::string& name, unsigned long long size, int year,
                                 int month, int day, int hours, int minutes, int seconds) {
    const std::string file = path + "/" + name;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("open " + file);
    // Real bytes, not a hole, so that the file has blocks allocated.
    const std::vector<char> bytes(size, 'x');
    // A short write counts as a failure.
    const bool written = size == 0 || write(fd, bytes.data(), size) == static_cast<ssize_t>(size);
    close(fd);
    if (!written) throw std::runtime_error("write " + file);
    // Must follow the write, which would otherwise reset the modification time.
    set_time(name, year, month, day, hours, minutes, seconds);
}

void ExampleDirectory::set_time(const std::string& name, int year, int month, int day, int hours,
                                int minutes, int seconds) {
    timespec t{};
    t.tv_sec = local_time(year, month, day, hours, minutes, seconds);
    const timespec times[2] = {t, t};
    if (utimensat(AT_FDCWD, (path + "/" + name).c_str(), times, 0) != 0)
        throw std::runtime_error("utimensat " + name);
}
