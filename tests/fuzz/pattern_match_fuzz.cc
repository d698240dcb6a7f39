// pattern_matches against a plain recursive matcher on any pattern and name:
// case-blind over code page 437's letters, and the DOS forms of a name
// without an extension.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "text/find_match.h"

namespace {

// Long enough for any name and pattern of a search, short enough that the
// reference's table stays small.
constexpr std::size_t kLongest = 300;

// Code page 437's case pairs, from its table (cp437.tsv): small, capital.
constexpr unsigned char kPairs[][2] = {
    {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
};

char upper(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    for (const auto& pair : kPairs)
        if (static_cast<unsigned char>(c) == pair[0]) return static_cast<char>(pair[1]);
    return c;
}
char flip_case(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    for (const auto& pair : kPairs) {
        if (static_cast<unsigned char>(c) == pair[0]) return static_cast<char>(pair[1]);
        if (static_cast<unsigned char>(c) == pair[1]) return static_cast<char>(pair[0]);
    }
    return c;
}

// Pattern from `p`, name from `n`; each answer is kept (0 unknown, 1 no, 2 yes)
// so that runs of '*' stay quick.
struct Reference {
    const std::string& pattern;
    const std::string& name;
    std::vector<char> known;

    bool match(std::size_t p, std::size_t n) {
        char& answer = known[p * (name.size() + 1) + n];
        if (answer == 0) answer = compute(p, n) ? 2 : 1;
        return answer == 2;
    }
    bool compute(std::size_t p, std::size_t n) {
        if (p == pattern.size()) return n == name.size();
        if (pattern[p] == '*') return match(p + 1, n) || (n < name.size() && match(p, n + 1));
        if (n == name.size()) return false;
        if (pattern[p] == '?' || upper(pattern[p]) == upper(name[n])) return match(p + 1, n + 1);
        return false;
    }
};

bool reference_matches(const std::string& pattern, const std::string& name) {
    Reference whole{pattern, name, std::vector<char>((pattern.size() + 1) * (name.size() + 1))};
    if (whole.match(0, 0)) return true;
    // A name without a dot has no extension: "NAME.*" and "NAME." find it by NAME.
    const std::size_t length = pattern.size();
    std::size_t stem_length;
    if (length >= 2 && pattern.compare(length - 2, 2, ".*") == 0)
        stem_length = length - 2;
    else if (length >= 1 && pattern[length - 1] == '.')
        stem_length = length - 1;
    else
        return false;
    if (name.find('.') != std::string::npos) return false;
    const std::string stem = pattern.substr(0, stem_length);
    Reference cut{stem, name, std::vector<char>((stem.size() + 1) * (name.size() + 1))};
    return cut.match(0, 0);
}

}  // namespace

// Input: the pattern, a NUL, the name (up to a further NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> pieces = split_at_nul(data, size);
    if (pieces.size() < 2) return 0;
    const std::string pattern = pieces[0].substr(0, kLongest);
    const std::string name = pieces[1].substr(0, kLongest);

    const bool matches = pattern_matches(code_page_437(), pattern.c_str(), name.c_str());
    FUZZ_CHECK(matches == reference_matches(pattern, name));

    // Case never matters, on either side.
    std::string flipped_name = name, flipped_pattern = pattern;
    for (char& c : flipped_name) c = flip_case(c);
    for (char& c : flipped_pattern) c = flip_case(c);
    FUZZ_CHECK(pattern_matches(code_page_437(), pattern.c_str(), flipped_name.c_str()) == matches);
    FUZZ_CHECK(pattern_matches(code_page_437(), flipped_pattern.c_str(), name.c_str()) == matches);
    return 0;
}
