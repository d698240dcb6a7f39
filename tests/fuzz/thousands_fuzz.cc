// format_thousands on any 128-bit value: the digits are the decimal value, in
// groups of three from the right.
#include <string>

#include "display/display.h"
#include "fuzz_support.h"

namespace {

// The decimal text of `value`, from three parts below 10^18 that
// std::to_string writes: a model apart from the digit loop it checks.
std::string decimal(ByteTotal value) {
    const std::uint64_t kPart = 1000000000000000000ull;  // 10^18
    const auto low = static_cast<std::uint64_t>(value % kPart);
    value /= kPart;
    const auto middle = static_cast<std::uint64_t>(value % kPart);
    const auto high = static_cast<std::uint64_t>(value / kPart);
    const auto padded = [](std::uint64_t part) {
        const std::string text = std::to_string(part);
        return std::string(18 - text.size(), '0') + text;
    };
    if (high != 0) return std::to_string(high) + padded(middle) + padded(low);
    if (middle != 0) return std::to_string(middle) + padded(low);
    return std::to_string(low);
}

}  // namespace

// Input: up to sixteen bytes of the value, least significant first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteTotal value = 0;
    for (std::size_t i = 0; i < size && i < 16; ++i) value |= ByteTotal{data[i]} << (8 * i);
    const std::string text = format_thousands(value);

    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    FUZZ_CHECK(digits == decimal(value));

    // A lead of one to three digits, then a comma before every further three.
    const std::size_t comma = text.find(',');
    const std::size_t lead = comma == std::string::npos ? text.size() : comma;
    FUZZ_CHECK(lead >= 1 && lead <= 3);
    FUZZ_CHECK((text.size() - lead) % 4 == 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        FUZZ_CHECK((text[i] == ',') == (i >= lead && (i - lead) % 4 == 0));
    return 0;
}
