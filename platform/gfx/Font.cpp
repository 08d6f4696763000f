#include "platform/gfx/Font.h"

namespace kv::gfx {

Font Font::create(FontSpec spec)
{
    auto data = std::make_shared<Data>();
    data->spec = std::move(spec);
    return Font { std::move(data) };
}

const FontSpec& Font::spec() const
{
    static const FontSpec none;
    return data_ ? data_->spec : none;
}

} // namespace kv::gfx
