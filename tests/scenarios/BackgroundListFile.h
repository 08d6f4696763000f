/*
 * Puts a background list on the device for a test and reads back what the program saved there.
 * Both directions go through PathList and share one path, so the tests know nothing of the file's
 * format.
 */
#pragma once

// The background list beside the probe programs, "\Program Files\Korvalo\FilesList.dat", written
// and read by the tests through the list's own class.

#include "common/PathList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::test {

inline constexpr std::u16string_view backgroundListPath = u"\\Program Files\\Korvalo\\FilesList.dat";

struct BackgroundListContent {
    std::vector<std::u16string> images;
    std::int32_t index = 0;
    bool slideshow = false;
    // Without a value from the test, the delay is the one a new PathList starts with.
    std::int32_t delaySeconds = PathList::initialNumber;
};

inline ::testing::AssertionResult writeBackgroundList(const BackgroundListContent& content)
{
    PathList list;
    list.setPath(std::u16string(backgroundListPath));
    for (const std::u16string& image : content.images)
        list.add(image);
    list.setIndex(content.index);
    list.setFlag(content.slideshow ? 1 : 0);
    list.setNumber(content.delaySeconds);
    return list.save() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "list not written";
}

inline PathList savedBackgroundList()
{
    PathList list;
    list.setPath(std::u16string(backgroundListPath));
    // A failed load marks the test as failed but does not stop it; the caller still gets a list.
    EXPECT_TRUE(list.load()) << "no list saved";
    return list;
}

} // namespace kv::test
