/*
 * Keeps a list of paths with a cursor that steps through it and wraps, and stores it with three
 * numbers through the list-file functions, so load and save must keep the same field order.
 */
#include "common/PathList.h"
#include "common/ListArchive.h"

namespace kv {

bool PathList::load()
{
    auto content = loadListFile(path_, 3, TrailingFields::always);
    if (!content)
        return false;
    entries_ = std::move(content->entries);
    // Asking for 3 fields with TrailingFields::always means a successful load has exactly 3, so
    // these subscripts are in range.
    index_ = static_cast<std::int32_t>(content->fields[0]);
    flag_ = static_cast<std::int32_t>(content->fields[1]);
    number_ = static_cast<std::int32_t>(content->fields[2]);
    return true;
}

bool PathList::save() const
{
    return saveListFile(path_, entries_,
        { static_cast<std::uint32_t>(index_), static_cast<std::uint32_t>(flag_),
            static_cast<std::uint32_t>(number_) });
}

std::u16string PathList::at(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return entries_[static_cast<std::size_t>(index)];
}

int PathList::add(std::u16string path)
{
    entries_.push_back(std::move(path));
    return count() - 1;
}

void PathList::removeAt(int index)
{
    if (index >= 0 && index < count())
        entries_.erase(entries_.begin() + index);
}

std::u16string PathList::current()
{
    if (index_ < 0 || index_ >= count())
        index_ = 0;
    return at(index_);
}

std::u16string PathList::next()
{
    std::u16string entry = current();
    // With 3 entries and index 2, the third entry is returned and the index becomes 0.
    if (!entries_.empty() && ++index_ >= count())
        index_ = 0;
    return entry;
}

} // namespace kv
