#pragma once

// One-pixel pens: solid in a colour, or the null pen that draws no outline.

#include "platform/gfx/Color.h"
#include "platform/gfx/LiveObjects.h"

#include <memory>

namespace kv::gfx {

class Pen {
public:
    Pen() = default;

    static Pen solid(ColorRef color);
    static Pen none();

    explicit operator bool() const { return data_ != nullptr; }
    bool isNull() const { return data_ && data_->null; }
    ColorRef color() const { return data_ ? data_->color : 0; }

    friend bool operator==(const Pen& a, const Pen& b) { return a.data_ == b.data_; }

private:
    struct Data {
        LiveCount<ObjectKind::Pen> live;
        ColorRef color = 0;
        bool null = false;
    };

    explicit Pen(std::shared_ptr<const Data> data)
        : data_(std::move(data))
    {
    }

    std::shared_ptr<const Data> data_;
};

} // namespace kv::gfx
