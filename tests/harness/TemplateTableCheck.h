#pragma once

// The check every program's template table gets: within each template the control ids are unique
// (labels, id 0xFFFF, may repeat), and the two templates of a portrait/landscape pair hold the same
// controls (id and class) with at most one label each, which relaying out from the other template
// requires.

#include "platform/ui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>

namespace kv::test {

struct NamedTemplate {
    std::string_view name;
    const ui::DialogTemplate& dialog;
};

struct TemplatePair {
    const NamedTemplate& portrait;
    const NamedTemplate& landscape;
};

::testing::AssertionResult templatesAreConsistent(
    std::span<const NamedTemplate> templates, std::span<const TemplatePair> pairs);

} // namespace kv::test
