// A drive's current directory as wine's cmd keeps it: qv.exe started on Z:
// lists C: and C:DIR, the folder that C: was last left in, whatever the
// length of its name. Wine's GetFullPathNameW, asked for the size it needs
// without a buffer, never came back for some of these lengths, so each run
// has a deadline and is killed at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wine_support.h"

namespace {

// "Z:\x\y" for the Linux path "/x/y".
std::string on_z(const std::string& linux_path) {
    std::string dos = "Z:" + linux_path;
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

TEST(WineDrives, CurrentDirectoryOfAnotherDriveOfEveryLength) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    const std::filesystem::path exe(qv_exe());
    const std::string exe_dir = on_z(exe.parent_path().string());
    const std::string exe_name = exe.filename().string();
    const std::string tag = "qv" + std::to_string(getpid()) + "-";
    for (std::size_t length = 20; length <= 40; ++length) {
        SCOPED_TRACE("C:'s current directory of " + std::to_string(length) + " characters");
        // "C:\" and a name that fills the length, with a folder DIR in it.
        const std::string name = tag + std::string(length - 3 - tag.size(), 'c');
        const std::string folder = wine_prefix() + "/drive_c/" + name;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        ASSERT_TRUE(std::filesystem::create_directories(folder + "/DIR"));
        const std::string current = "C:\\" + name;
        ASSERT_EQ(length, current.size());
        // Leave C: in the folder, go to Z:, then list C: and C:DIR from there;
        // then the same from C: itself.
        const std::string list = " & (if errorlevel 1 echo [failed])";
        const std::string script = "cd /d " + current + " & cd /d " + exe_dir + " & " + exe_name +
                                   " /1 C:" + list + " & " + exe_name + " /1 C:DIR" + list +
                                   " & C: & Z:" + exe_name + " /1" + list + " & Z:" + exe_name +
                                   " /1 DIR" + list;
        bool in_time = false;
        const ProcessResult run = run_wine_within({"cmd", "/c", script}, 20, &in_time);
        std::filesystem::remove_all(folder, ignored);
        ASSERT_TRUE(in_time) << "no end within 20 s:\n" << run.output;
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_EQ(std::string::npos, run.output.find("[failed]")) << run.output;
        const std::string listed = "Filespec: " + current + "\\*.*\r\n";
        const std::string listed_dir = "Filespec: " + current + "\\DIR\\*.*\r\n";
        std::vector<std::size_t> found;
        for (std::size_t at = 0; (at = run.output.find("Filespec: ", at)) != std::string::npos;
             ++at)
            found.push_back(at);
        ASSERT_EQ(4u, found.size()) << run.output;
        EXPECT_EQ(found[0], run.output.find(listed, found[0])) << run.output;
        EXPECT_EQ(found[1], run.output.find(listed_dir, found[1])) << run.output;
        EXPECT_EQ(found[2], run.output.find(listed, found[2])) << run.output;
        EXPECT_EQ(found[3], run.output.find(listed_dir, found[3])) << run.output;
    }
}

}  // namespace
