#pragma once
// A set of names (their bytes), each once, with a number kept for each: the
// names are copied into blocks of their own and found by open addressing,
// so that a great many cost no allocation each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class NameSet {
public:
    /// Room for about `count` names without growing.
    void reserve(std::size_t count) {
        std::size_t slots = 16;
        while (slots * 3 < count * 4) slots *= 2;
        if (slots > slots_.size()) rehash(slots);
    }

    /// Adds `name` with `value`; false, and nothing changed, where it is in already.
    bool insert(std::string_view name, std::uint32_t value = 0) { return add(name, value, true); }
    /// The same for a `name` whose bytes outlive the set: they are not copied.
    bool insert_kept(std::string_view name, std::uint32_t value = 0) {
        return add(name, value, false);
    }

    /// The value kept for `name`, or null where it is not in.
    const std::uint32_t* find(std::string_view name) const {
        if (slots_.empty()) return nullptr;
        const Slot& slot = const_cast<NameSet*>(this)->slot_of(name);
        return slot.data ? &slot.value : nullptr;
    }

    std::size_t size() const { return size_; }

private:
    bool add(std::string_view name, std::uint32_t value, bool copied) {
        if ((size_ + 1) * 4 > slots_.size() * 3) rehash(slots_.empty() ? 16 : slots_.size() * 2);
        Slot& slot = slot_of(name);
        if (slot.data) return false;
        slot =
            Slot{copied ? copy(name) : kept(name), static_cast<std::uint32_t>(name.size()), value};
        ++size_;
        return true;
    }

    static const char* kept(std::string_view name) {
        static const char kEmpty = '\0';
        return name.empty() ? &kEmpty : name.data();
    }

    struct Slot {
        const char* data = nullptr;  // null: free
        std::uint32_t length = 0;
        std::uint32_t value = 0;
        std::string_view name() const { return std::string_view(data, length); }
    };

    // The slot that holds `name`, or the free one where it would go.
    Slot& slot_of(std::string_view name) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = std::hash<std::string_view>{}(name)&mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (!slot.data || slot.name() == name) return slot;
        }
    }

    void rehash(std::size_t count) {
        std::vector<Slot> old(count);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.data) slot_of(slot.name()) = slot;
    }

    // `name`'s bytes in the last block, or a new one where they do not fit.
    const char* copy(std::string_view name) {
        constexpr std::size_t kBlock = 16 * 1024;
        if (name.empty()) return kept(name);
        if (blocks_.empty() || block_used_ + name.size() > block_size_) {
            block_size_ = name.size() > kBlock ? name.size() : kBlock;
            blocks_.emplace_back(new char[block_size_]);
            block_used_ = 0;
        }
        char* at = blocks_.back().get() + block_used_;
        for (std::size_t i = 0; i < name.size(); ++i) at[i] = name[i];
        block_used_ += name.size();
        return at;
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_size_ = 0, block_used_ = 0;
};
