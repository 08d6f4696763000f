#pragma once

// A plain list of device paths with three numbers, stored in the list-file layout: the
// background images (with the slideshow switch and delay) and the inactivity exclude list.

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr std::u16string_view backgroundListFileName = u"FilesList.dat";
inline constexpr std::u16string_view excludeListFileName = u"ExludeList.dat";

class PathList {
public:
    static constexpr std::int32_t initialNumber = 30;

    void setPath(std::u16string path) { path_ = std::move(path); }
    const std::u16string& path() const { return path_; }

    // False, with the list unchanged, when the file is missing, unreadable or malformed.
    bool load();
    // False, with the old file intact, when the path is empty or the file cannot be written.
    bool save() const;

    int count() const { return static_cast<int>(entries_.size()); }
    std::u16string at(int index) const; // empty when out of range
    int add(std::u16string path); // appends, duplicates allowed; returns the new index
    void removeAt(int index); // out of range: nothing happens

    // The entry at `index`, after resetting an out-of-range index to 0; empty for an empty list.
    std::u16string current();
    // current(), then `index` moves on by one and wraps to 0 at the end.
    std::u16string next();

    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    std::int32_t flag() const { return flag_; }
    void setFlag(std::int32_t value) { flag_ = value; }
    std::int32_t number() const { return number_; }
    void setNumber(std::int32_t value) { number_ = value; }

private:
    std::u16string path_;
    std::vector<std::u16string> entries_;
    std::int32_t index_ = 0;
    std::int32_t flag_ = 0;
    std::int32_t number_ = initialNumber;
};

} // namespace kv
