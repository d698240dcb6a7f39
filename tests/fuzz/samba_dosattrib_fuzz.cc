// decode_samba_dosattrib on any value of user.DOSATTRIB: it reads nothing
// past the value, writes nothing when it fails, and agrees with a model of
// the forms that wine and Samba write, taken from Samba's xattr.idl.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/posix/dos_attributes.h"

namespace {

struct Decoded {
    bool ok = false;
    std::uint32_t bits = 0;
    bool whole = false;
};

bool is_hex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// wine's text: "0x" (or "0X") or not, then one to eight hex digits.
Decoded model_text(const std::string& text) {
    Decoded d;
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = prefixed ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 8) return d;
    for (char c : digits)
        if (!is_hex(static_cast<unsigned char>(c))) return d;
    d.ok = true;
    d.bits = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    return d;
}

std::uint32_t le(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Each version's record (xattr.idl): its size, where its attribute is, and
// whether a valid_flags word before it must carry bit 0.
struct Layout {
    std::uint32_t version;
    std::size_t size, attrib;
    bool flagged;
};
constexpr Layout kLayouts[] = {
    {1, 40, 0, false}, {2, 52, 4, false}, {3, 44, 4, true}, {4, 24, 4, true}, {5, 16, 4, true},
};

// Samba's NDR after the text's NUL: the version as a 16-bit number at the
// next even offset, the union's level (the same number) after it, then the
// record at the next offset that is a multiple of four.
Decoded model_ndr(const unsigned char* v, std::size_t size, std::size_t after_nul) {
    Decoded d;
    const std::size_t version_at = after_nul + (after_nul & 1);
    if (version_at + 4 > size) return d;
    const std::uint32_t version = le(v + version_at, 2);
    if (le(v + version_at + 2, 2) != version) return d;
    const std::size_t record = (version_at + 4 + 3) & ~std::size_t{3};
    for (const Layout& l : kLayouts) {
        if (l.version != version) continue;
        if (record + l.size > size) return d;
        if (l.flagged && !(v[record] & 1)) return d;
        d.ok = true;
        d.bits = le(v + record + l.attrib, 4);
        d.whole = true;
    }
    return d;
}

}  // namespace

// Input: the attribute's value, as getxattr gives it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The value in a buffer of its own size, so that a read past it is caught.
    std::unique_ptr<unsigned char[]> value(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(value.get(), data, size);

    DosAttributes got{0xA5A5A5A5u, true};
    const bool ok = decode_samba_dosattrib(value.get(), size, &got);

    Decoded expected;
    const unsigned char* nul =
        size ? static_cast<const unsigned char*>(std::memchr(value.get(), 0, size)) : nullptr;
    const std::size_t text = nul ? static_cast<std::size_t>(nul - value.get()) : size;
    if (size == 0) {
        expected = Decoded{};
    } else if (text + 1 >= size) {  // no NUL, or a NUL that ends the value
        expected = model_text(std::string(reinterpret_cast<const char*>(value.get()), text));
    } else {
        expected = model_ndr(value.get(), size, text + 1);
    }

    FUZZ_CHECK(ok == expected.ok);
    if (ok) {
        FUZZ_CHECK(got.bits == expected.bits);
        FUZZ_CHECK(got.whole == expected.whole);
    } else {
        FUZZ_CHECK(got.bits == 0xA5A5A5A5u && got.whole);
    }
    return 0;
}
