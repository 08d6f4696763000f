/*
 * Builds fonts as shared immutable descriptions, so copies of a Font compare equal while two
 * separate create calls never do.
 */
#include "platform/gfx/Font.h"

namespace kv::gfx {

Font Font::create(FontDescription description)
{
    auto data = std::make_shared<Data>();
    data->description = std::move(description);
    return Font { std::move(data) };
}

const FontDescription& Font::description() const
{
    static const FontDescription none;
    return data_ ? data_->description : none;
}

} // namespace kv::gfx
