// The current drive and directories over the Win32 API: the drives are
// those GetLogicalDrives reports, the current one the process's, and each
// keeps a current directory of its own (the shell's "=X:" variables, which
// GetFullPathName reads).
#include <string>
#include <vector>

#include "platform/win32/disk.h"

namespace {

// The longest path Windows takes, with its null: a UNICODE_STRING holds up
// to 65,534 bytes (wine's GetFullPathNameW fails outright on a buffer of
// 32,768 wide characters, whose byte count passes 16 bits).
constexpr DWORD kLongestPath = 32767;

// Fills a buffer through `ask`, which answers as GetFullPathNameW and
// GetCurrentDirectoryW do: the length written, or the size needed with its
// null, or 0. The first ask has a buffer of the longest path, since wine's
// size query with no buffer loops, or answers a size too small, for some
// lengths of a drive's current directory; it grows only when told to.
template <typename Ask>
std::wstring ask_with_buffer(Ask ask) {
    std::wstring text(kLongestPath, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD size = ask(static_cast<DWORD>(text.size()), &text[0]);
        if (size == 0) return std::wstring();
        if (size < text.size()) {
            text.resize(size);
            return text;
        }
        text.assign(size, L'\0');
    }
    return std::wstring();  // a path that keeps growing under us
}

std::wstring process_directory() {
    return ask_with_buffer(
        [](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); });
}

// The drive number (1 = A:) of a path that begins with its letter, else 0.
USHORT drive_of(const std::wstring& path) {
    const PathRoot root = path_root_of(path);
    const bool on_drive =
        root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::drive_relative;
    return on_drive ? static_cast<USHORT>(drive_of_letter(root.letter)) : 0;
}

}  // namespace

std::wstring full_path(const std::wstring& path) {
    return ask_with_buffer([&path](DWORD size, wchar_t* buffer) {
        return GetFullPathNameW(path.c_str(), size, buffer, nullptr);
    });
}

USHORT Win32Disk::current_disk(USHORT* drive, ULONG* drive_map) {
    // A network name as the current directory leaves no current drive: 0.
    *drive = drive_of(process_directory());
    if (drive_map) *drive_map = GetLogicalDrives();
    return NO_ERROR;
}

USHORT Win32Disk::current_directory(USHORT drive, std::vector<std::string>* names) {
    if (drive == 0) drive = drive_of(process_directory());
    if (drive < 1 || drive > 26 || !(GetLogicalDrives() & (1u << (drive - 1))))
        return ERROR_INVALID_DRIVE;
    const wchar_t letter = static_cast<wchar_t>(L'A' + drive - 1);
    // "X:" alone names the current directory of that drive.
    const std::wstring full = full_path(std::wstring{letter, L':'});
    if (full.size() < 3 || drive_of(full) != drive || full[2] != L'\\') return ERROR_PATH_NOT_FOUND;
    for (std::size_t at = 3; at < full.size();) {
        std::size_t end = full.find(L'\\', at);
        if (end == std::wstring::npos) end = full.size();
        if (end > at) names->push_back(wide_to_real(full.data() + at, end - at));
        at = end + 1;
    }
    return NO_ERROR;
}
