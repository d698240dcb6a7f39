#pragma once
// The scalar types of the OS/2 service calls that the program is written
// against. Every service returns a USHORT: 0 on success, an error code else.

#include <cstdint>

typedef std::uint8_t BYTE;
typedef std::uint16_t USHORT;
typedef std::uint32_t ULONG;
typedef std::uint64_t ULONGLONG;
typedef USHORT HDIR;

// Error codes the platform layer returns.
constexpr USHORT NO_ERROR = 0;
constexpr USHORT ERROR_FILE_NOT_FOUND = 2;
constexpr USHORT ERROR_PATH_NOT_FOUND = 3;
constexpr USHORT ERROR_ACCESS_DENIED = 5;
constexpr USHORT ERROR_INVALID_HANDLE = 6;
constexpr USHORT ERROR_INVALID_DRIVE = 15;
constexpr USHORT ERROR_NO_MORE_FILES = 18;
constexpr USHORT ERROR_GEN_FAILURE = 31;
constexpr USHORT ERROR_INVALID_PARAMETER = 87;
constexpr USHORT ERROR_BUFFER_OVERFLOW = 111;
constexpr USHORT ERROR_NO_MORE_SEARCH_HANDLES = 113;
constexpr USHORT ERROR_FILENAME_EXCED_RANGE = 206;

// The attribute word of a directory entry (attrFile).
constexpr USHORT FILE_READONLY = 0x01;
constexpr USHORT FILE_HIDDEN = 0x02;
constexpr USHORT FILE_SYSTEM = 0x04;
constexpr USHORT FILE_VOLUME_LABEL = 0x08;  // no file: only a search that asks for it finds it
constexpr USHORT FILE_DIRECTORY = 0x10;
constexpr USHORT FILE_ARCHIVED = 0x20;
/// Every bit an attribute word carries; as a search's mask, every entry
/// but the volume label.
constexpr USHORT FILE_ALL_ATTRIBUTES =
    FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;

// FDATE and FTIME: a date of 1980-2107 (day 0-4, month 5-8, years since 1980
// 9-15) and a time (two-second count 0-4, minutes 5-10, hours 11-15);
// seconds are rounded down to even.
constexpr USHORT pack_date(unsigned year, unsigned month, unsigned day) {
    return static_cast<USHORT>(((year - 1980u) << 9) | (month << 5) | day);
}
constexpr USHORT pack_time(unsigned hours, unsigned minutes, unsigned seconds) {
    return static_cast<USHORT>((hours << 11) | (minutes << 5) | (seconds / 2));
}
