// format_thousands on any 64-bit value: the digits are the decimal value, in
// groups of three from the right.
#include <string>

#include "display/display.h"
#include "fuzz_support.h"

// Input: up to eight bytes of the value, least significant first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) value |= std::uint64_t{data[i]} << (8 * i);
    const std::string text = format_thousands(value);

    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    FUZZ_CHECK(digits == std::to_string(value));

    // A lead of one to three digits, then a comma before every further three.
    const std::size_t comma = text.find(',');
    const std::size_t lead = comma == std::string::npos ? text.size() : comma;
    FUZZ_CHECK(lead >= 1 && lead <= 3);
    FUZZ_CHECK((text.size() - lead) % 4 == 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK((text[i] == ',') == (i >= lead && (i - lead) % 4 == 0));
    return 0;
}
