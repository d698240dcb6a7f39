#pragma once
// The in-memory screen with a keyboard that tests script: keys, failing
// reads, and a mode query that fails or reports another size.

#include <deque>

#include "platform/memory/screen.h"

class ScriptedScreen : public MemoryScreen {
public:
    using MemoryScreen::MemoryScreen;

    bool get_mode(USHORT* columns, USHORT* rows) override {
        if (mode_fails_) return false;
        if (reported_rows_ < 0) return MemoryScreen::get_mode(columns, rows);
        *columns = static_cast<USHORT>(reported_columns_);
        *rows = static_cast<USHORT>(reported_rows_);
        return true;
    }

    /// The next scripted key; an unscripted read fails, as nothing waits.
    bool read_key(KBDKEYINFO* key) override {
        if (keys_.empty()) return false;
        const Key k = keys_.front();
        keys_.pop_front();
        ++keys_read_;
        if (k.fails) return false;
        if (resize_rows_ >= 0) {
            report_mode(static_cast<USHORT>(resize_columns_), static_cast<USHORT>(resize_rows_));
            resize_rows_ = -1;
        }
        *key = k.info;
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
    /// The end of the run, noted; `fail_finish` makes it report output that
    /// could not be written.
    DeviceEnd finish() override {
        ++finishes_;
        if (finish_fails_) return {DeviceEnd::Failure::write, 0};
        return MemoryScreen::finish();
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
    void fail_finish() { finish_fails_ = true; }
    int keys_read() const { return keys_read_; }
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
    bool finish_fails_ = false;
    int finishes_ = 0;
};
