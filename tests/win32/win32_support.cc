/*
 * Gives tests real folders and files to work on, runs a program and hands back its exit code and
 * output, and turns text between UTF-16, UTF-8 and code page bytes. A scratch folder lives as long
 * as its object: the constructor clears and creates it, later calls fill it by name, and the
 * destructor deletes the tree. Arguments for qv.exe are widened, quoted and joined into one
 * command line, which run_command_line starts and then waits on. A run briefly changes this
 * process's own environment, so runs on several threads at once could see each other's variables.
 */
#include "win32_support.h"

#include <atomic>

#include "platform/win32/text.h"
#include "text/code_page_text.h"

namespace {

// Removes `path` with all it holds, read-only entries included.
void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    // A path that does not exist gives no search handle, and the calls after the loop then fail
    // with their results ignored, so the ScratchDir constructor can call this before the folder
    // exists.
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            // In a do-while, continue still evaluates the condition, so the search moves on.
            // Following these two entries would recurse into the same folder or its parent.
            if (name == L"." || name == L"..") continue;
            const std::wstring entry = path + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attributes go first. The directory test
            // below reads the copy in `data`, which this call does not change.
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(entry);
            else
                DeleteFileW(entry.c_str());
        } while (FindNextFileW(find, &data));
        // The search must be closed before the folder is removed, as an open handle would keep it
        // in place.
        FindClose(find);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

// `arg` as programs that follow the C runtime's rules write it (wine's
// launcher, Python, .NET): in quotes where it is empty or holds a blank,
// with a backslash before each of its quotes, and the backslashes before a
// quote doubled.
std::wstring quote_argument(const std::wstring& arg) {
    const bool quoted = arg.empty() || arg.find_first_of(L" \t") != std::wstring::npos;
    std::wstring out = quoted ? L"\"" : L"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // The count n becomes 2n + 1: each backslash doubled, and one more to escape the quote.
        // For a\"b, n is 1, so three backslashes come before the quote.
        if (c == L'"') backslashes = backslashes * 2 + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    if (!quoted) return out.append(backslashes, L'\\');
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring module_directory() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

}  // namespace

std::wstring widen(const std::string& utf8) {
    // The conversion call treats a length of 0 as an error, so empty text never reaches it.
    if (utf8.empty()) return std::wstring();
    // The first call only measures. As the length is passed explicitly, no terminator is counted
    // or written.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

ScratchDir::ScratchDir(const std::wstring& parent) {
    // The process id keeps apart programs running at the same time, and the counter keeps apart
    // the folders of one program.
    static std::atomic<int> counter{0};
    std::wstring base = parent;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    path_ = base + L"qv-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    remove_tree(path_);  // left by a run that died
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchDir::~ScratchDir() { remove_tree(path_); }

void ScratchDir::make_file(const std::wstring& name, ULONGLONG size, DWORD attributes) {
    const std::wstring path = at(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << narrow(path);
    if (size > 0) {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        // Moving the pointer past the end and setting the end there gives the file its size
        // without writing any data.
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    // The time is set after the resize, which would otherwise update it.
    const FILETIME time = local_file_time(2021, 6, 15, 13, 45, 30);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    // Attributes come last, once the handle is closed, so a read-only bit cannot hinder the steps
    // above. A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL));
}

void ScratchDir::make_dir(const std::wstring& name, DWORD attributes) {
    const std::wstring path = at(name);
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << narrow(path);
    if (attributes) {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
    }
}

void ScratchDir::set_time(const std::wstring& name, int year, int month, int day, int hours,
                          int minutes, int seconds) {
    const std::wstring path = at(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    SetFileAttributesW(path.c_str(),
                       FILE_ATTRIBUTE_NORMAL);  // a read-only file cannot be opened to write
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, so this works for folders
    // as well as files.
    HANDLE file =
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << narrow(path);
    const FILETIME time = local_file_time(year, month, day, hours, minutes, seconds);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
    SetFileAttributesW(path.c_str(), attributes);
}

FILETIME local_file_time(int year, int month, int day, int hours, int minutes, int seconds) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hours);
    local.wMinute = static_cast<WORD>(minutes);
    local.wSecond = static_cast<WORD>(seconds);
    SYSTEMTIME universal;
    // The null zone means the system's current one: at UTC+2, 13:45:30 becomes 11:45:30. If the
    // conversion fails, the local fields are taken as UTC.
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal)) universal = local;
    FILETIME time{};
    SystemTimeToFileTime(&universal, &time);
    return time;
}

std::wstring qv_path() { return module_directory() + L"\\qv.exe"; }

ProgramRun run_qv(const std::vector<std::string>& arguments, const std::wstring& directory,
                  const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
    const std::wstring program = qv_path();
    std::wstring command = quote_argument(program);
    for (const std::string& arg : arguments) command += L" " + quote_argument(widen(arg));
    return run_command_line(program, command, directory, environment);
}

ProgramRun run_command_line(const std::wstring& program, std::wstring command,
                            const std::wstring& directory,
                            const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                            DWORD creation_flags) {
    // If the pipe or the process cannot be made, the caller gets this back with its initial status
    // of 0xFFFFFFFF and no output.
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
    // The child should inherit only the writing end, while the pipe was created with both
    // inheritable.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE null_err = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);

    // CreateProcessW gets no environment block below, so the child copies this process's
    // variables, and they have to be changed here first. An empty value removes the variable; one
    // that was unset is saved as empty and so is removed again afterwards.
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const auto& variable : environment) {
        wchar_t old[MAX_PATH * 2];
        const DWORD n = GetEnvironmentVariableW(variable.first.c_str(), old, MAX_PATH * 2);
        saved.emplace_back(variable.first, n ? std::wstring(old, n) : std::wstring());
        SetEnvironmentVariableW(variable.first.c_str(),
                                variable.second.empty() ? nullptr : variable.second.c_str());
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_in;
    startup.hStdOutput = write_end;
    startup.hStdError = null_err;
    PROCESS_INFORMATION process{};
    // No console at all, unless asked for: the program must find out and write text.
    const BOOL started = CreateProcessW(
        program.c_str(), &command[0], nullptr, nullptr, TRUE, creation_flags, nullptr,
        directory.empty() ? nullptr : directory.c_str(), &startup, &process);

    for (const auto& variable : saved)
        SetEnvironmentVariableW(variable.first.c_str(),
                                variable.second.empty() ? nullptr : variable.second.c_str());
    // This copy of the writing end must be closed before the read loop: the pipe ends only when no
    // writer is left, so the loop would otherwise never finish.
    CloseHandle(write_end);
    CloseHandle(null_in);
    CloseHandle(null_err);
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        // Output is drained before the wait. A child that fills the pipe blocks until someone
        // reads, so waiting first could hang both sides.
        while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0)
            run.output.append(buffer, n);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(read_end);
    return run;
}

::testing::AssertionResult split_lines(const std::string& output, std::vector<std::string>* lines) {
    lines->clear();
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = output.find("\r\n", at);
        // A bare LF before the next CR LF is a failure too: in "a\nb\r\n" the pair is at 3 but an
        // LF is at 1. In a proper line the first LF is at end + 1. Empty output succeeds with no
        // lines.
        if (end == std::string::npos || output.find('\n', at) < end)
            return ::testing::AssertionFailure() << "a line without CR LF in:\n" << output;
        lines->push_back(output.substr(at, end - at));
        at = end + 2;
    }
    return ::testing::AssertionSuccess();
}

USHORT missing_drive() {
    const DWORD drives = GetLogicalDrives();
    // Bit 0 is A:, so letter d is bit d - 1. With only C: and Z: in use (bits 2 and 25), d = 26 is
    // taken and 25 (Y:) is returned; 0 means all letters are in use.
    for (USHORT d = 26; d >= 1; --d)
        if (!(drives & (1u << (d - 1)))) return d;
    return 0;
}

std::wstring code_page_to_wide(const CodePage& page, const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, 0x82 would be -126 and miss the range meant for it.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x80)
            out += static_cast<wchar_t>(byte);
        else
            out += static_cast<wchar_t>(code_page_glyph(page, byte));
    }
    return out;
}

std::wstring wide_of(const CodePage& page, const RealText& text) {
    std::wstring out;
    std::string exact;  // a run of exact characters: a lone half spans three
    for (const RealChar& c : text) {
        if (c.exact) {
            exact += c.real;
            continue;
        }
        // The run is converted before the typed character is added, which keeps the order.
        // Converting its bytes one by one would turn a split sequence into replacement characters.
        // An empty run adds nothing, and a run that ends the text is converted in the return.
        out += real_to_wide(exact);
        exact.clear();
        out += code_page_to_wide(page, std::string(1, c.shown));
    }
    return out + real_to_wide(exact);
}

RealText real_name(const CodePage& page, const std::wstring& name) {
    // wide_to_real keeps a lone half of a pair as three bytes, where narrow would replace it and
    // lose the name.
    return real_text_of(page, wide_to_real(name), true);
}
