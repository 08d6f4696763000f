/*
 * Reads and changes a device's registry directly through the kernel registry functions, with no
 * DeviceControl involved. registryCommand is the single entry: it checks the action and key,
 * requires the device folder, sets the registry path from it and then hands over to get, set,
 * remove or dump. Those four name no database themselves, so they depend on the path having been
 * set first. Result codes become user text through describe, and values read by get and dump share
 * one JSON form built by valueRecord.
 */
#include "emulator/control/DeviceControl.h"
#include "emulator/devctl/CommandSupport.h"
#include "emulator/device/PrintableText.h"
#include "platform/kernel/Registry.h"
#include "platform/kernel/RegistryText.h"
#include "platform/kernel/TextConversion.h"

#include <algorithm>
#include <array>

namespace kv::emu::devctl {

namespace {

    using namespace kv::kernel;

    std::string describe(RegResult result)
    {
        switch (result) {
        case regFileNotFound:
            return "not found";
        case regInvalidParameter:
            return "invalid name or data";
        case regCantOpen:
            return "the registry database cannot be opened";
        case regIoFailed:
            return "the registry database failed a read or write";
        case regKeyDeleted:
            return "the key was deleted meanwhile";
        default:
            // A code without a case above still reaches the user as its number, so nothing is
            // reported as success by accident.
            return "registry error " + std::to_string(result);
        }
    }

    std::string hexText(const std::vector<std::uint8_t>& bytes)
    {
        // Formats as regBinary whatever type the value really has, so a dword shows here as its
        // four stored bytes and not as a number.
        return formatRegistryData(regBinary, bytes);
    }

    // The value as a person reads it; with --json the exact bytes go alongside as hex.
    JsonRecord valueRecord(const std::string& keyName, const RegistryValueRecord& value)
    {
        JsonRecord record;
        record.add("key", keyName).add("name", value.name).add("type", registryTypeName(value.type));
        // The size test matters because a value can carry the dword type with another length; such
        // a value takes the text branch. For four bytes, stoul reads base 10 and so relies on
        // formatRegistryData writing dwords in decimal. The 64-bit result keeps large values
        // positive: 4294967295 does not turn into -1.
        if (value.type == regDword && value.data.size() == 4)
            record.add(
                "value", static_cast<std::int64_t>(std::stoul(formatRegistryData(value.type, value.data))));
        else
            record.add("value", formatRegistryData(value.type, value.data));
        record.add("data", hexText(value.data));
        return record;
    }

    // Expects value.name to be filled in and supplies the type and data. The first call passes no
    // buffer and just learns the size; the second reads into a buffer of that size.
    RegResult queryValue(const RegistryHandle& key, RegistryValueRecord& value)
    {
        const std::u16string name = toUtf16(value.name);
        std::uint32_t size = 0;
        if (RegResult result = regQueryValue(key, name, &value.type, nullptr, &size); result != regSuccess)
            return result;
        value.data.assign(size, 0);
        RegResult result = regQueryValue(key, name, &value.type, value.data.data(), &size);
        // size is both input and output of the second call, so the vector is cut to the count it
        // reported. The data is meaningful just when the result is regSuccess; get drops it
        // otherwise.
        value.data.resize(size);
        return result;
    }

    // Writes reason when the text is no registry key and leaves it untouched otherwise, so callers
    // read it after an empty result.
    std::optional<RegistryKeyPath> parseKeyArgument(const std::string& text, std::string& reason)
    {
        auto key = parseRegistryKeyPath(text);
        if (!key)
            reason = "'" + text + "' is not a registry key (start with HKLM\\, HKCU\\ or HKCR\\)";
        return key;
    }

    Outcome get(const Invocation& invocation, const RegistryKeyPath& key)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        // The action word is arguments[0], so "get KEY VALUE" counts as 3. registryCommand has
        // already refused fewer; this catches extra words.
        if (arguments.size() != 3)
            return Outcome::usageError("reg get needs KEY and VALUE");
        const std::string keyName = formatRegistryKeyPath(key);
        RegistryHandle handle;
        if (RegResult opened = regOpenKey(key.root, key.subKey, handle); opened != regSuccess)
            return Outcome::failure("key " + keyName + ": " + describe(opened));
        RegistryValueRecord value;
        value.name = arguments[2];
        if (RegResult read = queryValue(handle, value); read != regSuccess)
            return Outcome::failure("value '" + value.name + "' of " + keyName + ": " + describe(read));
        // The text form goes through printableText for the terminal, while the JSON record gets
        // the formatted data without that step.
        return Outcome::success(recordReply(
            valueRecord(keyName, value), printableText(formatRegistryData(value.type, value.data))));
    }

    Outcome set(const Invocation& invocation, const RegistryKeyPath& key)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        // With the action word included, "set KEY VALUE --dword 5" is exactly 5. The indexes 2 to
        // 4 used below depend on this check.
        if (arguments.size() != 5)
            return Outcome::usageError(
                "reg set needs KEY VALUE and one of --sz TEXT, --dword N, --binary HEX");
        const std::string& kind = arguments[3];
        const std::string& text = arguments[4];
        // Ties an option to the registry type it stores and to the words that complete the error
        // "'...' is not ...". A new kind also needs adding to the two usage messages, which spell
        // the options out.
        struct Kind {
            std::string_view option;
            std::uint32_t type;
            std::string_view expected;
        };
        static constexpr std::array<Kind, 3> kinds
            = { { { "--sz", regSz, "text" }, { "--dword", regDword, "a 32-bit number (decimal or 0x hex)" },
                { "--binary", regBinary, "hex bytes (like 01ff2a)" } } };
        auto found
            = std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.option == kind; });
        if (found == kinds.end())
            return Outcome::usageError("unknown value kind '" + kind + "' (--sz, --dword, --binary)");
        // Encoding comes before the key is created, so text that does not fit its kind leaves the
        // registry unchanged. For example, "--dword abc" ends here with "'abc' is not a 32-bit
        // number (decimal or 0x hex)".
        auto data = encodeRegistryData(found->type, text);
        if (!data)
            return Outcome::usageError("'" + text + "' is not " + std::string(found->expected));

        const std::string keyName = formatRegistryKeyPath(key);
        RegistryHandle handle;
        // Creates where get and remove open, so a value can be set under a key that does not exist
        // yet.
        if (RegResult created = regCreateKey(key.root, key.subKey, handle); created != regSuccess)
            return Outcome::failure("key " + keyName + ": " + describe(created));
        if (RegResult written = regSetValue(handle, toUtf16(arguments[2]), found->type, *data);
            written != regSuccess)
            return Outcome::failure("value '" + arguments[2] + "' of " + keyName + ": " + describe(written));
        return Outcome::success();
    }

    Outcome remove(const Invocation& invocation, const RegistryKeyPath& key)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        // Two arguments delete the key, three delete one value of it. Fewer than two never get
        // here, because registryCommand insists on a KEY.
        if (arguments.size() > 3)
            return Outcome::usageError("reg del takes KEY and at most one VALUE");
        const std::string keyName = formatRegistryKeyPath(key);
        if (arguments.size() == 2) {
            // An empty subKey means the path names a root such as HKLM itself. It is stopped here,
            // before regDeleteKey could be asked to remove everything below it.
            if (key.subKey.empty())
                return Outcome::usageError("a root key cannot be deleted");
            if (RegResult deleted = regDeleteKey(key.root, key.subKey); deleted != regSuccess)
                return Outcome::failure("key " + keyName + ": " + describe(deleted));
            return Outcome::success();
        }
        // Deleting a value needs an open key, so a missing key is reported as a key failure and a
        // missing value as a value failure.
        RegistryHandle handle;
        if (RegResult opened = regOpenKey(key.root, key.subKey, handle); opened != regSuccess)
            return Outcome::failure("key " + keyName + ": " + describe(opened));
        if (RegResult deleted = regDeleteValue(handle, toUtf16(arguments[2])); deleted != regSuccess)
            return Outcome::failure("value '" + arguments[2] + "' of " + keyName + ": " + describe(deleted));
        return Outcome::success();
    }

    Outcome dump(const Invocation& invocation)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        // Checks its own arguments because registryCommand lets dump through without looking at
        // KEY, which is optional here.
        if (arguments.size() > 2)
            return Outcome::usageError("reg dump takes at most one KEY");
        std::vector<RegistryKeyPath> keys;
        if (arguments.size() == 2) {
            std::string reason;
            auto key = parseKeyArgument(arguments[1], reason);
            if (!key)
                return Outcome::usageError(reason);
            keys.push_back(*key);
        } else {
            // Without a KEY the three roots are dumped, in this order, which is also their order
            // in the output. The empty braces are the empty subKey that stands for a whole root.
            for (RegistryRoot root :
                { RegistryRoot::localMachine, RegistryRoot::currentUser, RegistryRoot::classesRoot })
                keys.push_back({ root, {} });
        }
        Reply reply;
        reply.list = true;
        std::string text;
        for (const RegistryKeyPath& key : keys) {
            std::vector<RegistryKeyRecord> records;
            // One tree that cannot be read fails the whole command, and what was gathered from
            // earlier roots is dropped, so a dump is never partial.
            if (RegResult dumped = dumpRegistryTree(key, records); dumped != regSuccess)
                return Outcome::failure("key " + formatRegistryKeyPath(key) + ": " + describe(dumped));
            for (const RegistryKeyRecord& keyRecord : records) {
                // The key line is written before its values are looked at, so a key with no values
                // still appears in the text. It adds no JSON record, since records are made per
                // value.
                text += "[" + printableText(keyRecord.path) + "]\n";
                for (const RegistryValueRecord& value : keyRecord.values) {
                    reply.records.push_back(valueRecord(keyRecord.path, value));
                    // An empty name is the key's unnamed value, shown as "(default)" in the text;
                    // the JSON record keeps the empty name.
                    text += "  " + (value.name.empty() ? std::string("(default)") : printableText(value.name))
                        + " = " + registryTypeName(value.type) + " "
                        + printableText(formatRegistryData(value.type, value.data)) + "\n";
                }
            }
        }
        // Each line was ended with a newline, and the last one is taken off here. The test is
        // needed because pop_back on an empty string is undefined.
        if (!text.empty())
            text.pop_back();
        reply.text = text;
        return Outcome::success(std::move(reply));
    }

    Outcome registryCommand(const Invocation& invocation)
    {
        const std::vector<std::string>& arguments = invocation.arguments;
        const std::string& action = arguments.front();
        static constexpr std::array<std::string_view, 4> actions = { "get", "set", "dump", "del" };
        if (std::find(actions.begin(), actions.end(), action) == actions.end())
            return Outcome::usageError("unknown reg action '" + action + "' (get, set, dump, del)");

        // Stays empty for dump alone. The other three actions return early unless it was parsed,
        // which is what allows *key further down.
        std::optional<RegistryKeyPath> key;
        if (action != "dump") {
            if (arguments.size() < 2)
                return Outcome::usageError("reg " + action + " needs a KEY");
            std::string reason;
            key = parseKeyArgument(arguments[1], reason);
            if (!key)
                return Outcome::usageError(reason);
            // del is left out because its VALUE is optional: without one it removes the key.
            if ((action == "get" || action == "set") && arguments.size() < 3)
                return Outcome::usageError("reg " + action + " needs a VALUE name");
        }
        // Comes before setRegistryPath, so a missing device folder is reported as such and not as
        // a registry error.
        if (auto folder = requireDeviceFolder(invocation); !folder)
            return failureOf(folder);
        // Has to run before any handler, since the registry calls they make carry a root and
        // subkey but no database path.
        setRegistryPath(devicePaths::registry(invocation.deviceDir).string());
        if (action == "get")
            return get(invocation, *key);
        if (action == "set")
            return set(invocation, *key);
        if (action == "del")
            return remove(invocation, *key);
        // Reached for dump alone, as unknown actions were refused at the top. An action added to
        // that list without a branch above would end up here and run dump.
        return dump(invocation);
    }

} // namespace

void addRegistryCommands(CommandTable& table)
{
    // The count of 1 to 5 spans all actions, from a bare "dump" to the five words of "set"; the
    // handlers narrow it for their own action.
    table.add(
        Command({ "reg" },
            "get KEY VALUE | set KEY VALUE --sz TEXT|--dword N|--binary HEX | dump [KEY] | del KEY [VALUE]",
            "Read and change the device registry, with or without devd running.", registryCommand)
            .withDetails("KEY is written like HKLM\\Software\\Apps\\Korvalo or HKCU\\ControlPanel\\Owner "
                         "(HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER\nand HKCR also work); names compare "
                         "case-insensitively. --sz stores UTF-16 text with its terminator, --dword a\n"
                         "32-bit number (decimal or 0x hex), --binary bytes in hex. 'del KEY' removes the "
                         "key with its subtree.\nWith --json every value carries its exact bytes as hex in "
                         "\"data\".")
            .withArgumentCount(1, 5)
            .onDevice());
}

} // namespace kv::emu::devctl
