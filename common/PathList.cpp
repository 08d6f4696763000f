#include "common/PathList.h"
#include "common/ListArchive.h"

namespace kv {

bool PathList::load()
{
    const auto bytes = readListFile(path_);
    if (!bytes)
        return false;
    ListArchiveReader reader(*bytes);
    auto entries = reader.readStrings();
    if (!entries)
        return false;
    const auto index = reader.readUint32();
    const auto flag = reader.readUint32();
    const auto number = reader.readUint32();
    if (!index || !flag || !number)
        return false;
    entries_ = std::move(*entries);
    index_ = static_cast<std::int32_t>(*index);
    flag_ = static_cast<std::int32_t>(*flag);
    number_ = static_cast<std::int32_t>(*number);
    return true;
}

bool PathList::save() const
{
    if (path_.empty())
        return false;
    ListArchiveWriter writer;
    writer.writeStrings(entries_);
    writer.writeUint32(static_cast<std::uint32_t>(index_));
    writer.writeUint32(static_cast<std::uint32_t>(flag_));
    writer.writeUint32(static_cast<std::uint32_t>(number_));
    return writeListFile(path_, writer.bytes());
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
    if (!entries_.empty() && ++index_ >= count())
        index_ = 0;
    return entry;
}

} // namespace kv
