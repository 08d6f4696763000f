/*
 * Holds the built-in device profiles and converts profiles to and from the JSON kept in a device
 * folder. readDeviceProfile limits the file's size and hands its text to profileFromJson, which
 * reads the fields by type and then lets outOfRange judge their values. The error text grows on
 * the way back: outOfRange says "has an empty screen", profileFromJson puts "device profile"
 * before it, and readDeviceProfile adds the path. Built-in profiles do not pass through outOfRange
 * when looked up, so a new one must keep within its limits or the folder made from it cannot be
 * read back.
 */
#include "emulator/device/DeviceProfile.h"

#include "emulator/control/DeviceControl.h"
#include "emulator/device/FlatJson.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

namespace kv::emu {

namespace {

    constexpr std::uint64_t megabytes = 1024 * 1024;

    // Filled by position, so the values must follow the field order of DeviceProfile: for "vga",
    // 480 is the width, 640 the height and 192 the dots per inch. "vga" stays first because the
    // first entry is the default.
    const std::array<DeviceProfile, 3> profiles = { {
        { "vga", 480, 640, 192, 5, true, "en-US", 64 * megabytes },
        { "qvga", 240, 320, 96, 4, true, "en-US", 32 * megabytes },
        { "square", 240, 240, 96, 5, false, "en-US", 64 * megabytes },
    } };

    // A profile file is small; anything larger is not one.
    constexpr std::uintmax_t maxProfileFileBytes = 64 * 1024;

    constexpr std::size_t maxProfileNameLength = 32;
    // A locale name, like "en-US", is at most 85 characters on the handheld.
    constexpr std::size_t maxLocaleLength = 85;
    // A full-screen surface of 4096 x 4096 pixels is 64 MiB already.
    constexpr std::uint32_t maxScreenSide = 4096;
    constexpr std::uint32_t minDpi = 48;
    constexpr std::uint32_t maxDpi = 960;
    // Memory status reports 32-bit byte counts.
    constexpr std::uint64_t minMemoryBytes = megabytes;
    // 4294967295, the largest count 32 bits can hold and one byte less than 4 GiB.
    constexpr std::uint64_t maxMemoryBytes = 0xFFFF'FFFFull;

    // A missing key, a value of another type and a number that does not fit all give false, and
    // out is then left as it was.
    template<typename Number>
    bool readNumber(const std::map<std::string, JsonScalar>& object, const std::string& key, Number& out)
    {
        auto found = object.find(key);
        if (found == object.end())
            return false;
        const auto* number = std::get_if<std::int64_t>(&found->second);
        // The sign is tested first, because the cast would turn -1 into a huge unsigned value. For
        // a 32-bit field, 4294967296 is one above the maximum and is refused instead of being cut
        // down to 0.
        if (!number || *number < 0
            || static_cast<std::uint64_t>(*number) > std::numeric_limits<Number>::max())
            return false;
        out = static_cast<Number>(*number);
        return true;
    }

    bool readText(const std::map<std::string, JsonScalar>& object, const std::string& key, std::string& out)
    {
        auto found = object.find(key);
        if (found == object.end())
            return false;
        // get_if gives null when the scalar holds another type, so a number or flag is refused
        // rather than turned into text.
        const auto* text = std::get_if<std::string>(&found->second);
        if (!text)
            return false;
        out = *text;
        return true;
    }

    bool readFlag(const std::map<std::string, JsonScalar>& object, const std::string& key, bool& out)
    {
        auto found = object.find(key);
        if (found == object.end())
            return false;
        // Only a real JSON true or false counts; the number 1 and the text "true" are refused.
        const auto* flag = std::get_if<bool>(&found->second);
        if (!flag)
            return false;
        out = *flag;
        return true;
    }

    // Short names of letters, digits, '-' and '_': they are shown and compared, never interpreted.
    bool isPlainName(std::string_view text, std::size_t maxLength)
    {
        // The empty test is needed because all_of is true for an empty range. The cast is needed
        // because isalnum is undefined for negative values, which a plain char can have for bytes
        // above 127.
        return !text.empty() && text.size() <= maxLength && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    }

    // Why a profile cannot be served, if it cannot: every surface and layout devd makes follows
    // from these fields, so a value out of reason would break devd rather than the device.
    std::optional<std::string> outOfRange(const DeviceProfile& profile)
    {
        // The checks run in order and the first that fails gives the reason, so a profile with
        // several bad fields reports one of them.
        if (!isPlainName(profile.name, maxProfileNameLength))
            return "has a profile name that is not a short plain name";
        if (profile.screenWidth == 0 || profile.screenHeight == 0)
            return "has an empty screen";
        if (profile.screenWidth > maxScreenSide || profile.screenHeight > maxScreenSide)
            return "has a screen side above " + std::to_string(maxScreenSide) + " pixels";
        // Both ends are allowed: 48 and 960 pass, 47 and 961 do not.
        if (profile.dpi < minDpi || profile.dpi > maxDpi)
            return "has dots per inch outside " + std::to_string(minDpi) + "-" + std::to_string(maxDpi);
        if (profile.platformMajorVersion != 4 && profile.platformMajorVersion != 5)
            return "names an unknown platform generation";
        if (!isPlainName(profile.locale, maxLocaleLength))
            return "has a locale that is not a locale name";
        if (profile.memoryBytes < minMemoryBytes || profile.memoryBytes > maxMemoryBytes)
            return "has a memory size outside 1 MiB-4 GiB";
        return std::nullopt;
    }

} // namespace

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const DeviceProfile> deviceProfiles()
{
    return profiles;
}

// The match is exact, so "VGA" finds nothing. The caller gets a copy and may change it without
// touching the built-in list.
std::optional<DeviceProfile> findDeviceProfile(std::string_view name)
{
    for (const DeviceProfile& profile : profiles) {
        if (profile.name == name)
            return profile;
    }
    return std::nullopt;
}

std::string profileToJson(const DeviceProfile& profile)
{
    JsonRecord record;
    // Keys and types must stay in step with profileFromJson, which requires each of these fields.
    // The 32-bit fields widen to std::int64_t without loss; the unsigned 64-bit memory size needs
    // a cast, which keeps any size outOfRange accepts.
    record.add("profile", profile.name)
        .add("screenWidth", std::int64_t { profile.screenWidth })
        .add("screenHeight", std::int64_t { profile.screenHeight })
        .add("dpi", std::int64_t { profile.dpi })
        .add("platformMajorVersion", std::int64_t { profile.platformMajorVersion })
        .add("phoneEdition", profile.phoneEdition)
        .add("locale", profile.locale)
        .add("memoryBytes", static_cast<std::int64_t>(profile.memoryBytes));
    return record.toJson() + "\n";
}

ControlResult<DeviceProfile> profileFromJson(std::string_view json)
{
    auto object = parseFlatJsonObject(json);
    if (!object)
        return ControlResult<DeviceProfile>::failure("device profile is not a flat JSON object");
    DeviceProfile profile;
    // Reading stops at the first field that is missing or wrong, so profile may be half filled
    // when complete is false; it is not returned then. No field falls back to a default.
    bool complete = readText(*object, "profile", profile.name)
        && readNumber(*object, "screenWidth", profile.screenWidth)
        && readNumber(*object, "screenHeight", profile.screenHeight)
        && readNumber(*object, "dpi", profile.dpi)
        && readNumber(*object, "platformMajorVersion", profile.platformMajorVersion)
        && readFlag(*object, "phoneEdition", profile.phoneEdition)
        && readText(*object, "locale", profile.locale)
        && readNumber(*object, "memoryBytes", profile.memoryBytes);
    if (!complete)
        return ControlResult<DeviceProfile>::failure(
            "device profile lacks a field or has one of the wrong type");
    // A fitting type does not make a usable value: a screenWidth of 0 or 5000 passes readNumber
    // and is caught here.
    if (auto reason = outOfRange(profile))
        return ControlResult<DeviceProfile>::failure("device profile " + *reason);
    return profile;
}

ControlResult<DeviceProfile> readDeviceProfile(const std::filesystem::path& dir)
{
    const std::filesystem::path file = devicePaths::profile(dir);
    std::error_code error;
    // This also fails when the file does not exist, which is how a folder that is no device is
    // recognised. The size is checked before any content is loaded into memory.
    auto size = std::filesystem::file_size(file, error);
    if (error)
        return ControlResult<DeviceProfile>::failure(
            "not a device folder (no readable " + file.string() + ")");
    if (size > maxProfileFileBytes)
        return ControlResult<DeviceProfile>::failure(file.string() + " is too large to be a device profile");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // One check covers opening too, since a stream that could not open is already in a failed
    // state. An empty file sets the failure on content rather than on in, so it goes on to the
    // parser.
    if (!in)
        return ControlResult<DeviceProfile>::failure("cannot read " + file.string());
    auto profile = profileFromJson(content.str());
    if (!profile)
        return ControlResult<DeviceProfile>::failure(file.string() + ": " + profile.error());
    return profile;
}

} // namespace kv::emu
