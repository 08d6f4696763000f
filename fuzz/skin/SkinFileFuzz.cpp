// Feeds arbitrary bytes to the external skin reader as a skin file on the device. A file is either
// refused, leaving the store unloaded, or gives a text colour and exactly 45 image paths inside the
// skin's folder, each from one line of 6 to 255 characters without line breaks; the store then hands
// out nothing but the images it can read (none exist here). The colour-line scanner gets the same
// bytes as one line.
#include "app/lockscreen/SkinFile.h"
#include "app/lockscreen/SkinStore.h"
#include "fuzz/common/FuzzDevice.h"
#include "platform/kernel/DeviceFiles.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::u16string_view skinPath = u"\\fuzz.skn";
constexpr std::u16string_view skinFolder = u"\\";

const std::filesystem::path& deviceRoot()
{
    static const kv::fuzz::FuzzDevice device("kv-fuzz-skin");
    return device.root();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkSkin(const std::optional<kv::SkinFile>& skin)
{
    if (!skin)
        return;
    check(skin->textColor <= 0xFFFFFF);
    check(skin->files.size() == kv::skin::imageCount);
    for (const std::u16string& file : skin->files) {
        check(file.starts_with(skinFolder));
        const std::size_t lineLength = file.size() - skinFolder.size();
        check(lineLength >= kv::skinShortestImageLine && lineLength <= kv::skinLineLimit);
        check(file.find_first_of(u"\r\n") == std::u16string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(deviceRoot() / "fuzz.skn", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto skin = kv::readSkinFile(skinPath);
    checkSkin(skin);

    kv::SkinStore store;
    check(store.loadExternal(skinPath) == skin.has_value());
    check(store.loaded() == skin.has_value() && store.external() == skin.has_value());
    if (skin) {
        check(store.textColor() == skin->textColor);
        for (int number : kv::skin::tableOrder)
            check(!store.image(number));
    }

    const std::u16string line(data, data + size);
    if (const auto colour = kv::parseSkinColorLine(line))
        check(*colour <= 0xFFFFFF);
    kv::kernel::closeAllStreams();
    return 0;
}
