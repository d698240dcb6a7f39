#pragma once
// The in-memory screen with a keyboard that tests script: keys, failing
// reads, a mode query that fails or reports another size, and an end of
// the run that fails.

#include <deque>
#include <string>
#include <vector>

#include "platform/memory_screen.h"
#include "text/cp437.h"

class ScriptedScreen : public MemoryScreen {
public:
    using MemoryScreen::MemoryScreen;

    /// The no-terminal screen whose cells keep their colours, to be read
    /// back, though its text has none.
    struct KeptColors {};
    ScriptedScreen(TextSink sink, KeptColors)
        : MemoryScreen(sink, true, false, cp437_utf8_glyphs()) {}

    bool get_mode(USHORT* columns, USHORT* rows) override {
        if (mode_fails_) return false;
        if (reported_rows_ < 0) return MemoryScreen::get_mode(columns, rows);
        *columns = static_cast<USHORT>(reported_columns_);
        *rows = static_cast<USHORT>(reported_rows_);
        return true;
    }

    /// The next scripted key; an unscripted read fails, as nothing waits.
    /// The screen as the key found it is kept.
    bool read_key(KBDKEYINFO* key) override {
        if (keys_.empty()) return false;
        const Key k = keys_.front();
        keys_.pop_front();
        ++keys_read_;
        rows_at_key_.clear();
        for (USHORT r = 0; r < rows(); ++r) rows_at_key_.push_back(row_text(r));
        cursor_at_key_[0] = cursor_row();
        cursor_at_key_[1] = cursor_column();
        if (k.fails) return false;
        if (resize_rows_ >= 0) {
            report_mode(static_cast<USHORT>(resize_columns_), static_cast<USHORT>(resize_rows_));
            resize_rows_ = -1;
        }
        if (key) *key = k.info;
        return true;
    }

    void push_key(BYTE ch, BYTE scan = 0) {
        Key k{};
        k.info.chChar = ch;
        k.info.chScan = scan;
        keys_.push_back(k);
    }
    void push_read_failure() {
        Key k{};
        k.fails = true;
        keys_.push_back(k);
    }
    /// The end of the run, noted; after fail_finish it reports that failure.
    DeviceEnd finish() override {
        ++finishes_;
        const DeviceEnd end = MemoryScreen::finish();
        return failed_end_.failure != DeviceEnd::Failure::none ? failed_end_ : end;
    }

    void fail_mode_query() { mode_fails_ = true; }
    /// The mode query reports this size from now on (the cells stay as they are).
    void report_mode(USHORT columns, USHORT rows) {
        reported_columns_ = columns;
        reported_rows_ = rows;
    }
    /// The next successful key read first makes the mode query report this
    /// size: the window changed while the pause waited.
    void resize_at_next_key(USHORT columns, USHORT rows) {
        resize_columns_ = columns;
        resize_rows_ = rows;
    }
    /// The end of the run fails: `failure`, for the reason `error` (an errno, or 0).
    void fail_finish(DeviceEnd::Failure failure, int error) {
        failed_end_.failure = failure;
        failed_end_.error = error;
    }
    int keys_read() const { return keys_read_; }
    /// Row `row` and the cursor as the last key read found them.
    std::string row_text_at_key(USHORT row) const {
        return row < rows_at_key_.size() ? rows_at_key_[row] : std::string();
    }
    USHORT cursor_row_at_key() const { return cursor_at_key_[0]; }
    USHORT cursor_column_at_key() const { return cursor_at_key_[1]; }
    int finishes() const { return finishes_; }

private:
    struct Key {
        bool fails;
        KBDKEYINFO info;
    };
    std::deque<Key> keys_;
    int keys_read_ = 0;
    bool mode_fails_ = false;
    int reported_columns_ = -1;  // -1: the screen's own size
    int reported_rows_ = -1;
    int resize_columns_ = -1;
    int resize_rows_ = -1;
    DeviceEnd failed_end_;
    int finishes_ = 0;
    std::vector<std::string> rows_at_key_;
    USHORT cursor_at_key_[2] = {0, 0};
};
