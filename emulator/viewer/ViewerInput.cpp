/*
 * Turns one JSON text message into a typed input, or into a sentence saying why it is refused.
 * parseViewerInput checks the size, the JSON and the type, then hands the object to the one
 * function for that type, which checks its own fields and builds the variant. Nothing here keeps
 * state or touches the device. Failures travel as result values, and fields that no check asks for
 * are ignored.
 */
#include "emulator/viewer/ViewerInput.h"

#include "emulator/control/KeyNames.h"
#include "platform/kernel/TextConversion.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace kv::emu::viewer {

namespace {

    using Json = nlohmann::json;
    using Result = ControlResult<ViewerInput>;

    // A missing field and one of another JSON type both give nullopt, so callers have one case to
    // handle. An empty string is still a value; text and command refuse it themselves.
    std::optional<std::string> stringField(const Json& object, const char* name)
    {
        const auto found = object.find(name);
        if (found == object.end() || !found->is_string())
            return std::nullopt;
        return found->get<std::string>();
    }

    // Fractions are refused even when whole: 5.0 is a float to the JSON library, 5 an integer. An
    // unsigned number above the signed 64-bit range converts to a negative one, which the callers'
    // range checks then turn away.
    std::optional<std::int64_t> integerField(const Json& object, const char* name)
    {
        const auto found = object.find(name);
        if (found == object.end() || !found->is_number_integer())
            return std::nullopt;
        return found->get<std::int64_t>();
    }

    Result stylus(const Json& object)
    {
        const auto phase = stringField(object, "phase");
        const auto x = integerField(object, "x"), y = integerField(object, "y");
        if (!phase || !x || !y)
            return Result::failure("stylus needs phase, x and y");
        StylusInput input;
        if (*phase == "down")
            input.phase = DeviceControl::StylusPhase::down;
        else if (*phase == "move")
            input.phase = DeviceControl::StylusPhase::move;
        else if (*phase == "up")
            input.phase = DeviceControl::StylusPhase::up;
        else
            return Result::failure("unknown stylus phase '" + *phase + "' (down, move, up)");
        // The bounds are tested on the 64-bit values, before the casts to int, so a huge number
        // cannot wrap into range. 0 to 4095 pass and 4096 is refused. This is a fixed limit, not
        // the size of the running device's screen.
        if (*x < 0 || *y < 0 || *x >= maxScreenCoordinate || *y >= maxScreenCoordinate)
            return Result::failure("stylus point outside the screen");
        input.x = static_cast<int>(*x);
        input.y = static_cast<int>(*y);
        return ViewerInput { input };
    }

    Result key(const Json& object)
    {
        const auto name = stringField(object, "key");
        if (!name)
            return Result::failure("key needs a key name or code");
        const auto code = parseKey(*name);
        if (!code)
            return Result::failure("'" + *name + "' is neither a key name nor a key code from 1 to 255");
        return ViewerInput { KeyInput { *code } };
    }

    Result text(const Json& object)
    {
        const auto utf8 = stringField(object, "text");
        if (!utf8 || utf8->empty())
            return Result::failure("text needs characters");
        // The limit applies after conversion and counts UTF-16 units, so a character outside the
        // basic plane, such as an emoji, takes two of the 1024.
        std::u16string characters = kernel::toUtf16(*utf8);
        if (characters.size() > maxTextCharacters)
            return Result::failure("text longer than " + std::to_string(maxTextCharacters) + " characters");
        return ViewerInput { TextInput { std::move(characters) } };
    }

    Result command(const Json& object)
    {
        const auto id = integerField(object, "id");
        const auto name = stringField(object, "name");
        // The id must fit the 32-bit field it is cast to below: 4294967295 passes and 4294967296
        // is refused. Whether the name is one the panel offers is decided later by the server.
        if (!id || *id < 0 || *id > 0xFFFFFFFF || !name || name->empty())
            return Result::failure("command needs an id and a name");
        CommandInput input { static_cast<std::uint32_t>(*id), *name, {} };
        const auto arguments = object.find("arguments");
        // Arguments may be left out, which gives an empty list. A field that is present must be an
        // array, so an explicit null is refused.
        if (arguments != object.end()) {
            if (!arguments->is_array() || arguments->size() > maxCommandArguments)
                return Result::failure("command arguments are a list of at most "
                    + std::to_string(maxCommandArguments) + " texts");
            for (const Json& argument : *arguments) {
                if (!argument.is_string())
                    return Result::failure("command arguments are texts");
                input.arguments.push_back(argument.get<std::string>());
            }
        }
        return ViewerInput { std::move(input) };
    }

} // namespace

ControlResult<ViewerInput> parseViewerInput(std::string_view message)
{
    if (message.size() > maxInputBytes)
        return Result::failure("message larger than " + std::to_string(maxInputBytes) + " bytes");
    // With exceptions switched off, malformed JSON comes back as a discarded value, which the next
    // test turns into a refusal. Valid JSON that is an array or a bare value is refused there too,
    // since the field lookups expect an object.
    const Json object = Json::parse(message, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return Result::failure("not a JSON object");
    const auto type = stringField(object, "type");
    if (!type)
        return Result::failure("message without a type");
    if (*type == "stylus")
        return stylus(object);
    if (*type == "key")
        return key(object);
    if (*type == "text")
        return text(object);
    if (*type == "rotate")
        return ViewerInput { RotateInput {} };
    if (*type == "command")
        return command(object);
    return Result::failure("unknown message type '" + *type + "'");
}

} // namespace kv::emu::viewer
