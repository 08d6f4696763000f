// devctl's commands for the screen, windows and input.

#include "emulator/control/KeyNames.h"
#include "emulator/devctl/ArgumentParsing.h"
#include "emulator/devctl/CommandSupport.h"
#include "platform/kernel/TextConversion.h"

#include <charconv>

namespace kv::emu::devctl {

namespace {

    // The whole text has to be one decimal int. std::from_chars takes a minus sign but no leading
    // space or plus sign, and reports a value too large for int as an error, so "-5" gives -5
    // while " 5", "+5" and "99999999999" give nullopt.
    std::optional<int> parsePixel(const std::string& text)
    {
        int value = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
        // from_chars stops at the first character it cannot use and still reports success, so
        // "12px" parses as 12 with ptr at the 'p'. Comparing ptr with the end of the text is what
        // rejects it.
        if (text.empty() || parsed.ec != std::errc {} || parsed.ptr != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // Both coordinates are parsed before onDevice is called, so a mistyped number ends as a usage
    // error without involving the device.
    Outcome tap(const Invocation& invocation)
    {
        const auto x = parsePixel(invocation.arguments[0]), y = parsePixel(invocation.arguments[1]);
        if (!x || !y)
            return Outcome::usageError("X and Y are screen pixels, like 120 300");
        // The lambda holds x and y by reference, so it may run only while this call is still in
        // progress.
        return onDevice(invocation, [&](DeviceControl& device) { return doneOr(device.tap(*x, *y)); });
    }

    Outcome key(const Invocation& invocation)
    {
        const std::string& text = invocation.arguments.front();
        const auto code = parseKey(text);
        if (!code)
            return Outcome::usageError("'" + text + "' is neither a key name nor a key code from 1 to 255");
        return onDevice(invocation, [&](DeviceControl& device) { return doneOr(device.key(*code)); });
    }

    // The argument is narrow text while the device call takes UTF-16, so it is converted once
    // here, outside the lambda.
    Outcome type(const Invocation& invocation)
    {
        const std::u16string text = kernel::toUtf16(invocation.arguments.front());
        return onDevice(invocation, [&](DeviceControl& device) { return doneOr(device.type(text)); });
    }

    // Shared by rotate and screenshot, which both end in a screen size or a failure. The failure
    // is tested first because value() is meaningful only on success.
    Outcome sizeReply(const ControlResult<DeviceControl::ScreenSize>& size)
    {
        if (!size)
            return failureOf(size);
        JsonRecord record;
        record.add("width", std::int64_t { size.value().width })
            .add("height", std::int64_t { size.value().height });
        return Outcome::success(recordReply(std::move(record)));
    }

    Outcome rotate(const Invocation& invocation)
    {
        auto orientation = DeviceControl::Orientation::toggle;
        // The count of 0 to 1 declared for this command makes the argument optional; with none,
        // the toggle set above stays. The spelling has to match exactly, so "Portrait" is a usage
        // error.
        if (!invocation.arguments.empty()) {
            const std::string& text = invocation.arguments.front();
            if (text == "portrait")
                orientation = DeviceControl::Orientation::portrait;
            else if (text == "landscape")
                orientation = DeviceControl::Orientation::landscape;
            else
                return Outcome::usageError("unknown orientation '" + text + "' (portrait, landscape)");
        }
        return onDevice(
            invocation, [&](DeviceControl& device) { return sizeReply(device.rotate(orientation)); });
    }

    Outcome screenshot(const Invocation& invocation)
    {
        // The path is handed on as typed, without being made absolute or checked for an existing
        // file.
        const std::filesystem::path file = invocation.arguments.front();
        return onDevice(
            invocation, [&](DeviceControl& device) { return sizeReply(device.screenshot(file)); });
    }

    Outcome windows(const Invocation& invocation)
    {
        return onDevice(invocation, [](DeviceControl& device) {
            auto list = device.windows();
            if (!list)
                return failureOf(list);
            Reply reply;
            // Set before the loop, so the reply is marked as a list with no windows or just one
            // too.
            reply.list = true;
            for (const WindowSummary& window : list.value()) {
                JsonRecord record;
                // The braces in std::int64_t { ... } compile only for conversions that cannot lose
                // a value, so a field changed to an unsigned 64-bit type would be stopped at
                // compile time.
                record.add("id", std::int64_t { window.id })
                    .add("pid", std::int64_t { window.pid })
                    .add("class", kernel::toUtf8(window.className))
                    .add("title", kernel::toUtf8(window.title))
                    .add("x", std::int64_t { window.x })
                    .add("y", std::int64_t { window.y })
                    .add("width", std::int64_t { window.width })
                    .add("height", std::int64_t { window.height })
                    .add("visible", window.visible)
                    .add("topMost", window.topMost)
                    .add("z", std::int64_t { window.zOrder })
                    .add("foreground", window.foreground);
                reply.records.push_back(std::move(record));
            }
            return Outcome::success(std::move(reply));
        });
    }

    // The separator goes in front of each number but the first, told by text still being empty:
    // {2, 5, 7} becomes "2,5,7" and an empty vector an empty string.
    std::string joined(const std::vector<std::int32_t>& numbers)
    {
        std::string text;
        for (std::int32_t number : numbers)
            text += (text.empty() ? "" : ",") + std::to_string(number);
        return text;
    }

    // Takes two device calls: findWindow turns the argument into a window id, and windowTree
    // fetches the nodes for it. Either can fail, and the first failure becomes the outcome.
    // Records keep the order in which the nodes arrive; the shape of the tree survives only
    // through each record's parent id.
    Outcome windowTree(const Invocation& invocation)
    {
        return onDevice(invocation, [&](DeviceControl& device) {
            const auto id = device.findWindow(invocation.arguments.front());
            if (!id)
                return failureOf(id);
            auto tree = device.windowTree(id.value());
            if (!tree)
                return failureOf(tree);
            Reply reply;
            reply.list = true;
            for (const WindowNode& node : tree.value()) {
                // Items are one string, a line each, as the output stays flat.
                std::string items;
                for (const std::u16string& item : node.items)
                    items += (items.empty() ? "" : "\n") + kernel::toUtf8(item);
                JsonRecord record;
                // selection and selected come from the same vector: with {3, 5} they are 3 and
                // "3,5", with nothing selected -1 and an empty string. The emptiness test also
                // keeps front() from being called on an empty vector. itemCount is the vector's
                // size, so it holds even when an item's own text contains a line break.
                record.add("id", std::int64_t { node.id })
                    .add("parent", std::int64_t { node.parent })
                    .add("controlId", std::int64_t { node.controlId })
                    .add("class", kernel::toUtf8(node.className))
                    .add("text", kernel::toUtf8(node.text))
                    .add("x", std::int64_t { node.x })
                    .add("y", std::int64_t { node.y })
                    .add("width", std::int64_t { node.width })
                    .add("height", std::int64_t { node.height })
                    .add("visible", node.visible)
                    .add("enabled", node.enabled)
                    .add("style", std::int64_t { node.style })
                    .add("focused", node.focused)
                    .add("checked", std::int64_t { node.checked })
                    .add("value", std::int64_t { node.value })
                    .add("selection", std::int64_t { node.selection.empty() ? -1 : node.selection.front() })
                    .add("selected", joined(node.selection))
                    .add("itemCount", static_cast<std::int64_t>(node.items.size()))
                    .add("items", items);
                reply.records.push_back(std::move(record));
            }
            return Outcome::success(std::move(reply));
        });
    }

    // The control id is parsed before onDevice, while the window has to be looked up on the
    // device. It goes through the same findWindow call as in windowTree, so both commands accept
    // the same WINDOW values.
    Outcome tapControl(const Invocation& invocation)
    {
        const auto controlId = parseUnsigned32(invocation.arguments[1]);
        if (!controlId)
            return Outcome::usageError("ID is a control id, like 1 or 1149");
        return onDevice(invocation, [&](DeviceControl& device) {
            const auto id = device.findWindow(invocation.arguments[0]);
            if (!id)
                return failureOf(id);
            return doneOr(device.tapControl(id.value(), *controlId));
        });
    }

    // Takes the names from keyNames(), so a name added to that table shows up in the help without
    // a change here.
    std::string keyList()
    {
        std::string text = "KEY: a name (";
        bool first = true;
        for (const KeyName& name : keyNames()) {
            text += (first ? "" : ", ") + std::string(name.name);
            first = false;
        }
        return text + "), a letter or digit, or a code (decimal or 0x hex).";
    }

} // namespace

// The counts given to withArgumentCount belong with the handlers: tap and tapControl read
// arguments[1], and key, type, screenshot and windowTree call front(), none of them checking the
// size. Lowering a minimum would let them read past the end of the vector.
void addWindowCommands(CommandTable& table)
{
    table.add(
        Command({ "tap" }, "X Y", "Tap the screen: stylus down and up at a pixel.", tap)
            .withDetails("Goes to the top-most visible, enabled window under the point, which it activates.")
            .withArgumentCount(2, 2)
            .onDevice());
    table.add(Command({ "key" }, "KEY", "Press and release a hardware button or key.", key)
                  .withDetails(keyList() + "\nA registered hot key takes it first, else the focus window.")
                  .withArgumentCount(1, 1)
                  .onDevice());
    table.add(Command({ "type" }, "TEXT", "Send characters to the focus window.", type)
                  .withArgumentCount(1, 1)
                  .onDevice());
    table.add(
        Command({ "rotate" }, "[portrait|landscape]", "Turn the screen; prints its size.", rotate)
            .withDetails("Without an argument the screen turns to the other orientation. Every window is "
                         "told of the setting change.")
            .withArgumentCount(0, 1)
            .onDevice());
    table.add(
        Command({ "screenshot" }, "FILE", "Write the composed screen as PNG.", screenshot)
            .withDetails("devctl writes FILE itself (through a temporary file renamed over it); the "
                         "device only hands over the pixels.\nWhile the display is off the picture is black.")
            .withArgumentCount(1, 1)
            .onDevice());
    table.add(
        Command(
            { "ui" }, "WINDOW", "Show a window's tree of child windows, asked of its process.", windowTree)
            .withDetails("WINDOW is a window id (from 'windows') or a top-level window's title. The window "
                         "comes first, then its children\ndepth first, each with its parent's id; "
                         "rectangles of children are in their parent's coordinates. Each control tells its "
                         "style,\nfocus, check state (-1: none), value (caret, position), selection (first "
                         "selected index or -1,\n'selected' lists them all) and items (one per line). Fails "
                         "when the owner does not answer within 5 s.")
            .withArgumentCount(1, 1)
            .onDevice());
    table.add(
        Command({ "tap-control" }, "WINDOW ID", "Tap the middle of a control, found by its id.", tapControl)
            .withDetails("WINDOW is a window id or a top-level window's title, as for 'ui'. Fails when the "
                         "window has no control\nwith that id or it is hidden or disabled.")
            .withArgumentCount(2, 2)
            .onDevice());
    // The only command here without withArgumentCount; its handler reads no arguments.
    table.add(Command({ "windows" }, "", "List the top-level windows, top of the z-order first.", windows)
                  .onDevice());
}

} // namespace kv::emu::devctl
