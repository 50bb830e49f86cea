// The compact key list of a record.
#include "console/recorded_keys.hpp"

#include <algorithm>

namespace console {

namespace {
// Packs keys as they are added and unpacks them one by one when read. push_back gathers keys of
// the same moment into an open run, and close_run encodes that run once a later moment arrives.
// The iterator sums the encoded gaps and takes the last run from the open fields, so reading needs
// no final flush.
constexpr unsigned seven_bits = 0x7FU;
constexpr unsigned more_follows = 0x80U;

// The low seven bits go first: 300 becomes the bytes 0xAC 0x02, read back as 44 + (2 << 7).
void put_number(std::string& out, std::uint64_t value) {
    while (value > seven_bits) {
        out += static_cast<char>((value & seven_bits) | more_follows);
        value >>= 7U;
    }
    out += static_cast<char>(value);
}

std::uint64_t take_number(const std::string& in, std::size_t& at) {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += 7U) {
        const auto part = static_cast<unsigned char>(in[at++]);
        value |= static_cast<std::uint64_t>(part & seven_bits) << shift;
        if ((part & more_follows) == 0) {
            return value;
        }
    }
}
}  // namespace

RecordedKeys::RecordedKeys(std::initializer_list<RecordedKey> keys) {
    for (const RecordedKey& key : keys) {
        push_back(key);
    }
}

void RecordedKeys::close_run() {
    // Only the gap is kept: runs at 1000 and 1300 store 1000, then 300. push_back keeps moments
    // from going back, so the gap is not negative.
    put_number(runs_, static_cast<std::uint64_t>(open_at_ - closed_at_));
    put_number(runs_, open_count_);
    closed_at_ = open_at_;
    open_count_ = 0;
}

void RecordedKeys::push_back(RecordedKey key) {
    const GameMs at = std::max(key.at_ms, open_at_);
    if (open_count_ > 0 && at != open_at_) {
        close_run();
    }
    open_at_ = at;
    ++open_count_;
    if (!key.key) {
        breaks_.push_back(bytes_.size());
    }
    // A Ctrl-Break takes a byte too, so that places in bytes_ match key numbers; breaks_ tells it
    // from a real 0.
    bytes_ += static_cast<char>(key.key.value_or(0));
}

RecordedKeys::const_iterator::const_iterator(const RecordedKeys& keys, std::size_t index)
    : keys_(&keys), index_(index) {
    if (index_ < keys_->size()) {
        enter_run();
    }
}

void RecordedKeys::const_iterator::enter_run() {
    if (run_read_ < keys_->runs_.size()) {
        at_ += static_cast<GameMs>(take_number(keys_->runs_, run_read_));
        left_in_run_ = take_number(keys_->runs_, run_read_);
    } else {
        at_ = keys_->open_at_;
        left_in_run_ = keys_->open_count_;
    }
}

RecordedKey RecordedKeys::const_iterator::operator*() const {
    const auto& breaks = keys_->breaks_;
    if (next_break_ < breaks.size() && breaks[next_break_] == index_) {
        return {at_, std::nullopt};
    }
    return {at_, static_cast<Byte>(keys_->bytes_[index_])};
}

RecordedKeys::const_iterator& RecordedKeys::const_iterator::operator++() {
    const auto& breaks = keys_->breaks_;
    if (next_break_ < breaks.size() && breaks[next_break_] == index_) {
        ++next_break_;
    }
    ++index_;
    if (--left_in_run_ == 0 && index_ < keys_->size()) {
        enter_run();
    }
    return *this;
}

}  // namespace console
