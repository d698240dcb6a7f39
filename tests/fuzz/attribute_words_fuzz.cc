// decode_ntfs_attrib (both byte orders) and decode_native_word on any bytes:
// only a value of exactly four bytes is a word, it is those bytes in the
// order named, and a failed decode writes nothing.
#include <cstring>
#include <memory>

#include "fuzz_support.h"
#include "platform/posix/dos_attributes.h"

namespace {

constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

std::uint32_t big_endian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t little_endian(const unsigned char* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The word in this machine's order, as the kernel and ntfs-3g write it.
std::uint32_t machine_order(const unsigned char* p) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return big_endian(p);
#else
    return little_endian(p);
#endif
}

}  // namespace

// Input: the attribute's value, as getxattr or the ioctl gives it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The value in a buffer of its own size, so that a read past it is caught.
    std::unique_ptr<unsigned char[]> value(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(value.get(), data, size);
    const bool word = size == 4;

    std::uint32_t be = kUntouched, native = kUntouched, smb = kUntouched;
    FUZZ_CHECK(decode_ntfs_attrib(value.get(), size, true, &be) == word);
    FUZZ_CHECK(decode_ntfs_attrib(value.get(), size, false, &native) == word);
    FUZZ_CHECK(decode_native_word(value.get(), size, &smb) == word);
    if (!word) {
        FUZZ_CHECK(be == kUntouched && native == kUntouched && smb == kUntouched);
        return 0;
    }
    FUZZ_CHECK(be == big_endian(value.get()));
    FUZZ_CHECK(native == machine_order(value.get()));
    FUZZ_CHECK(smb == machine_order(value.get()));
    return 0;
}
