#pragma once
// An in-memory screen that a reader reads at every pause: what each
// screenful showed, and the rows that scrolled away unseen.

#include <string>
#include <vector>

#include "doubles/scripted_screen.h"
#include "text/cp437.h"

// A screen that takes a key at every pause and keeps what it showed then;
// it notes each row that scrolls off its top with text that no pause showed.
// A row that scrolls away is unseen unless a pause showed it with that
// text (or with more after it: a prompt that was taken off again).
class ReadScreen : public ScriptedScreen {
public:
    ReadScreen(USHORT columns, USHORT rows) : ScriptedScreen(columns, rows), seen_(rows) {}

    bool read_key(KBDKEYINFO* key) override {
        pages.push_back(shown());
        for (USHORT r = 0; r < rows(); ++r) seen_[r] = row_text(r);
        *key = KBDKEYINFO{};
        key->chChar = 'x';
        return true;
    }

    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        const bool whole = top == 0 && left == 0 && bottom == rows() - 1 && right == columns() - 1;
        if (whole && lines < rows()) {
            for (USHORT r = 0; r < lines; ++r) {
                const std::string text = row_text(r);
                if (!text.empty() && seen_[r].compare(0, text.size(), text) != 0)
                    lost_unseen.push_back(utf8_row(r));
            }
            seen_.erase(seen_.begin(), seen_.begin() + lines);
            seen_.resize(rows());
            scrolls += lines;
        }
        ScriptedScreen::scroll_up(top, left, bottom, right, lines, fill_char, fill_attr);
    }

    // Every row, every cell of it, as UTF-8.
    std::vector<std::string> shown() const {
        std::vector<std::string> page;
        for (USHORT r = 0; r < rows(); ++r) {
            std::string text;
            for (USHORT c = 0; c < columns(); ++c)
                text += cp437_glyph_utf8(static_cast<unsigned char>(char_at(r, c)));
            page.push_back(text);
        }
        return page;
    }

    std::string utf8_row(USHORT r) const {
        std::string text;
        for (char c : row_text(r)) text += cp437_glyph_utf8(static_cast<unsigned char>(c));
        return text;
    }

    std::vector<std::vector<std::string>> pages;  // at each pause, then at the end
    std::vector<std::string> lost_unseen;         // rows scrolled away that no pause showed
    int scrolls = 0;

private:
    std::vector<std::string> seen_;  // each row as the last pause showed it
};
