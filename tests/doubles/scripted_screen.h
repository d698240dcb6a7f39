#pragma once
// The in-memory screen with a keyboard that tests script: keys, failing
// reads and a failing mode query.

#include <deque>

#include "platform/memory/screen.h"

class ScriptedScreen : public MemoryScreen {
public:
    using MemoryScreen::MemoryScreen;

    bool get_mode(USHORT* columns, USHORT* rows) override {
        return !mode_fails_ && MemoryScreen::get_mode(columns, rows);
    }

    /// The next scripted key; an unscripted read fails, as nothing waits.
    bool read_key(KBDKEYINFO* key) override {
        if (keys_.empty()) return false;
        const Key k = keys_.front();
        keys_.pop_front();
        ++keys_read_;
        if (k.fails) return false;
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
    bool finish() override {
        ++finishes_;
        return !finish_fails_ && MemoryScreen::finish();
    }

    void fail_mode_query() { mode_fails_ = true; }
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
    bool finish_fails_ = false;
    int finishes_ = 0;
};
