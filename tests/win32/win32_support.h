#pragma once
// Fixtures for the Windows side's tests (run under wine): scratch folders of
// real files, UTF-16 and UTF-8 text, and the real program run with its
// standard output on a pipe.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/filesys.h"
#include "platform/win32/windows_api.h"
#include "text/real_text.h"

/// UTF-8 as UTF-16, and back.
std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

/// A folder of its own under `parent`, removed with all it holds at the end.
class ScratchDir {
public:
    explicit ScratchDir(const std::wstring& parent = L"C:\\");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// The folder, with no '\' at the end ("C:\qv-test-12-3").
    const std::wstring& path() const { return path_; }
    /// The path of `name` inside it.
    std::wstring at(const std::wstring& name) const { return path_ + L"\\" + name; }
    /// The folder as the program names it (code page 437 is ASCII here).
    std::string dos() const { return narrow(path_); }

    /// Makes a file of `size` bytes (sparse where the disk allows) with the
    /// attribute bits given and a last-write time of 2021-06-15 13:45:30.
    void make_file(const std::wstring& name, ULONGLONG size = 0,
                   DWORD attributes = FILE_ATTRIBUTE_ARCHIVE);
    /// Makes a folder with the attribute bits given besides the directory bit.
    void make_dir(const std::wstring& name, DWORD attributes = 0);
    /// Sets the last-write time of `name` to a local date and time.
    void set_time(const std::wstring& name, int year, int month, int day, int hours, int minutes,
                  int seconds);

private:
    std::wstring path_;
};

/// The local date and time as the FILETIME (UTC) of that moment.
FILETIME local_file_time(int year, int month, int day, int hours, int minutes, int seconds);

/// What a run of the real program left.
struct ProgramRun {
    DWORD status = 0xFFFFFFFF;
    std::string output;  // standard output, as written (UTF-8, CR LF)
};

/// qv.exe, which sits beside this test program.
std::wstring qv_path();

/// Runs qv.exe with `arguments` (UTF-8), quoted by the C runtime's rules
/// as most callers quote them, in `directory` (empty: this one), with no
/// console, standard input from NUL and standard output on a pipe.
/// `environment` is set for it (e.g. "=Z:", a drive's current directory)
/// and put back afterwards.
ProgramRun run_qv(const std::vector<std::string>& arguments, const std::wstring& directory = L"",
                  const std::vector<std::pair<std::wstring, std::wstring>>& environment = {});

/// Runs `program` with the command line `command` as it is, else as run_qv;
/// `creation_flags` as CreateProcessW takes them (CREATE_NO_WINDOW: a
/// console of its own, unseen, where the program starts others in it).
ProgramRun run_command_line(
    const std::wstring& program, std::wstring command, const std::wstring& directory = L"",
    const std::vector<std::pair<std::wstring, std::wstring>>& environment = {},
    DWORD creation_flags = DETACHED_PROCESS);

/// The lines of a run's output, the CR LF of each removed; false (with the
/// output in the message) when a line does not end in CR LF.
::testing::AssertionResult split_lines(const std::string& output, std::vector<std::string>* lines);

/// A drive letter (1 = A:) that names no drive here.
USHORT missing_drive();

/// Text of a path in `page` as UTF-16: ASCII as it is, and every byte that a
/// Windows name cannot hold as such (0x01-0x1F, 0x80-0xFF) as its glyph.
std::wstring code_page_to_wide(const CodePage& page, const std::string& text);

/// A path for the Win32 API: each exact character as its real text, every
/// other as code_page_to_wide has its byte in `page`.
std::wstring wide_of(const CodePage& page, const RealText& text);

/// The name `name` as real text in `page`, every character exact.
RealText real_name(const CodePage& page, const std::wstring& name);
