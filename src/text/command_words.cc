// The words of a command line by cmd's rule.
#include "text/command_words.h"

namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> split_command_line(const std::wstring& line) {
    std::vector<std::wstring> words;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && is_blank(line[at])) ++at;
        // Tested after the blanks are skipped, so blanks at the end of the line add no empty word.
        if (at == line.size()) return words;
        std::wstring word;
        bool quoted = false;
        // Quotes may open and close inside a word: a"b c"d gives the one word ab cd.
        for (; at < line.size() && (quoted || !is_blank(line[at])); ++at) {
            if (line[at] == L'"')
                quoted = !quoted;
            else
                word += line[at];
        }
        words.push_back(std::move(word));
    }
}
