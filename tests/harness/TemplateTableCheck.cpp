/*
 * Checks dialog templates for control ids and classes that do not agree, and reports every problem
 * found in one failure text. A first pass looks for repeated ids inside each named template. A
 * second pass reduces both halves of each pair to maps from id to class name and compares them in
 * both directions, so the order of the items does not matter. Labels share one id, so they are
 * kept out of the maps and compared by count instead.
 */
#include "tests/harness/TemplateTableCheck.h"

#include "platform/kernel/DeviceFiles.h"
#include "platform/kernel/TextConversion.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace kv::test {

namespace {

    constexpr std::uint32_t labelId = 0xFFFF;

    // The controls of a template other than labels, by id, with their class names case-folded as
    // window class names compare.
    std::map<std::uint32_t, std::u16string> controlsOf(const ui::DialogTemplate& dialog)
    {
        // A repeated id keeps the class of its first item, since emplace does not overwrite. The
        // repeat itself is reported by the pass over the single templates, provided the template
        // is listed there too.
        std::map<std::uint32_t, std::u16string> controls;
        for (const ui::DialogItem& item : dialog.items) {
            if (item.id == labelId)
                continue;
            std::u16string name(item.className);
            for (char16_t& unit : name)
                unit = kernel::detail::foldCase(unit);
            controls.emplace(item.id, name);
        }
        return controls;
    }

    std::size_t labelsOf(const ui::DialogTemplate& dialog)
    {
        std::size_t labels = 0;
        for (const ui::DialogItem& item : dialog.items)
            labels += item.id == labelId ? 1 : 0;
        return labels;
    }

} // namespace

::testing::AssertionResult templatesAreConsistent(
    std::span<const NamedTemplate> templates, std::span<const TemplatePair> pairs)
{
    std::string problems;
    for (const NamedTemplate& named : templates) {
        std::set<std::uint32_t> seen;
        // The insertion fails when the id is already in the set, so an id used three times is
        // reported twice.
        for (const ui::DialogItem& item : named.dialog.items)
            if (item.id != labelId && !seen.insert(item.id).second)
                problems += std::string(named.name) + ": control " + std::to_string(item.id) + " twice\n";
    }
    for (const TemplatePair& pair : pairs) {
        const std::string both = std::string(pair.portrait.name) + " / " + std::string(pair.landscape.name);
        const auto portrait = controlsOf(pair.portrait.dialog);
        const auto landscape = controlsOf(pair.landscape.dialog);
        for (const auto& [id, className] : portrait) {
            auto found = landscape.find(id);
            if (found == landscape.end())
                problems += both + ": control " + std::to_string(id) + " only in portrait\n";
            else if (found->second != className)
                problems += both + ": control " + std::to_string(id) + " is " + kernel::toUtf8(className)
                    + " in portrait and " + kernel::toUtf8(found->second) + " in landscape\n";
        }
        // Only absence is tested in this direction, because the loop above has already compared
        // the classes of shared ids.
        for (const auto& [id, className] : landscape)
            if (!portrait.contains(id))
                problems += both + ": control " + std::to_string(id) + " only in landscape\n";
        const std::size_t portraitLabels = labelsOf(pair.portrait.dialog);
        const std::size_t landscapeLabels = labelsOf(pair.landscape.dialog);
        // This takes precedence over unequal counts: two labels against none gives this message
        // alone, one against none gives the other.
        if (portraitLabels > 1 || landscapeLabels > 1)
            problems
                += both + ": more than one label (id 0xFFFF) stops relaying out from the other template\n";
        else if (portraitLabels != landscapeLabels)
            problems += both + ": a label in one template only\n";
    }
    // Problems are gathered to the end instead of stopping at the first, so one run shows the
    // whole table's faults.
    if (problems.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems;
}

} // namespace kv::test
