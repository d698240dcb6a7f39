#pragma once
// The scalar types of the OS/2 service calls that the program is written
// against. Every service returns a USHORT: 0 on success, an error code else.

#include <cstdint>

typedef std::uint8_t BYTE;
typedef std::uint16_t USHORT;
typedef std::uint32_t ULONG;
typedef std::uint64_t ULONGLONG;
typedef USHORT HDIR;
typedef USHORT HVIO;
typedef USHORT HKBD;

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
