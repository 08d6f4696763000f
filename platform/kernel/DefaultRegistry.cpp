#include "platform/kernel/DefaultRegistry.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kv::kernel {

namespace {

    // Sound, vibration and a message bubble: what the shell does for a new SMS, e-mail or reminder
    // out of the box. Missed calls come without vibration.
    constexpr std::uint32_t soundVibrateBubble = 0x0B;
    constexpr std::uint32_t soundBubble = 0x09;

    std::vector<std::uint8_t> dwordBytes(std::uint32_t value)
    {
        return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    }

    // A value of a key, created with the key when the key is missing. An empty name with no
    // type creates the key alone.
    struct FactoryValue {
        RegistryRoot root;
        std::u16string_view key;
        std::u16string_view name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };

    RegResult write(const FactoryValue& value)
    {
        RegistryHandle handle;
        RegResult result = regCreateKey(value.root, value.key, handle);
        if (result != regSuccess || value.type == regNone)
            return result;
        return regSetValue(handle, value.name, value.type, value.data);
    }

} // namespace

RegResult seedDefaultRegistry(int platformMajorVersion)
{
    const std::u16string_view reminders
        = platformMajorVersion >= 5 ? remindersNotificationClassV5 : remindersNotificationClassV4;
    const std::u16string notifications = u"ControlPanel\\Notifications\\";
    const std::u16string remindersKey = notifications + std::u16string(reminders);
    const std::u16string smsKey = notifications + smsNotificationClass;
    const std::u16string missedCallKey = notifications + missedCallNotificationClass;
    const std::u16string emailKey = notifications + emailNotificationClass;

    const FactoryValue values[] = {
        // ActiveSync connects automatically when the cradle is attached.
        { RegistryRoot::currentUser, u"ControlPanel\\Comm", u"AutoCnct", regDword, dwordBytes(1) },
        // The owner information's notes start empty: a terminator only.
        { RegistryRoot::currentUser, u"ControlPanel\\Owner", u"Notes", regSz, { 0, 0 } },
        // The shell's policy key exists; its policies are off until someone sets them.
        { RegistryRoot::localMachine, u"Security\\Policies\\Shell", u"", regNone, {} },
        { RegistryRoot::currentUser, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", regDword,
            dwordBytes(0) },
        { RegistryRoot::currentUser, remindersKey, u"Options", regDword, dwordBytes(soundVibrateBubble) },
        { RegistryRoot::currentUser, smsKey, u"Options", regDword, dwordBytes(soundVibrateBubble) },
        { RegistryRoot::currentUser, missedCallKey, u"Options", regDword, dwordBytes(soundBubble) },
        { RegistryRoot::currentUser, emailKey, u"Options", regDword, dwordBytes(soundVibrateBubble) },
    };
    for (const FactoryValue& value : values) {
        const RegResult result = write(value);
        if (result != regSuccess)
            return result;
    }
    return regSuccess;
}

} // namespace kv::kernel
