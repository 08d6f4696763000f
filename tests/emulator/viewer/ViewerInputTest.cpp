/*
 * Checks parseViewerInput, which turns a JSON message from the viewer into one of several typed
 * inputs or an error text. The first test reads one valid message of each type and unpacks the
 * matching variant alternative; the second goes through malformed messages and looks for the
 * reason in the error.
 */
#include "emulator/viewer/ViewerInput.h"

#include <gtest/gtest.h>

namespace kv::emu::viewer {
namespace {

    TEST(ViewerInput, ReadsEachKindOfInput)
    {
        auto stylus = parseViewerInput(R"({"type":"stylus","phase":"move","x":12,"y":340})");
        // The assertion ends the test on a refusal, because the lines below take the value out of
        // the result. The same guard precedes the key, text and command checks.
        ASSERT_TRUE(stylus) << stylus.error();
        const auto& point = std::get<StylusInput>(stylus.value());
        EXPECT_EQ(point.phase, DeviceControl::StylusPhase::move);
        EXPECT_EQ(point.x, 12);
        EXPECT_EQ(point.y, 340);

        auto key = parseViewerInput(R"({"type":"key","key":"App1"})");
        ASSERT_TRUE(key) << key.error();
        EXPECT_EQ(std::get<KeyInput>(key.value()).virtualKey, 0xC1);

        // The raw string keeps the backslashes, so the JSON parser itself decodes the escapes. The
        // pair d83d de00 must join into the one character U+1F600.
        auto text = parseViewerInput(R"({"type":"text","text":"a\u00e9\ud83d\ude00"})");
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(std::get<TextInput>(text.value()).text, u"a\u00e9\U0001F600");

        EXPECT_TRUE(std::holds_alternative<RotateInput>(parseViewerInput(R"({"type":"rotate"})").value()));

        auto command = parseViewerInput(
            R"({"type":"command","id":7,"name":"sms","arguments":["+15550100","hello there"]})");
        ASSERT_TRUE(command) << command.error();
        const auto& request = std::get<CommandInput>(command.value());
        EXPECT_EQ(request.id, 7u);
        EXPECT_EQ(request.name, "sms");
        EXPECT_EQ(request.arguments, (std::vector<std::string> { "+15550100", "hello there" }));
    }

    TEST(ViewerInput, RefusesMalformedMessagesWithAReason)
    {
        // The list opens with one argument and the loop appends maxCommandArguments more, so it is
        // exactly one over the limit.
        std::string tooManyArguments = R"({"type":"command","id":1,"name":"sms","arguments":["a")";
        for (std::size_t i = 0; i < maxCommandArguments; ++i)
            tooManyArguments += R"(,"a")";
        tooManyArguments += "]}";
        struct Case {
            std::string message;
            const char* reason;
        };
        // The reason shows which check refused the message, so the order of checks matters. The
        // oversized message is all spaces and no JSON object either, yet must be refused for its
        // size, so the length is tested before parsing. Likewise the overlong text has to fit
        // within maxInputBytes to reach its own limit. Numbers must be whole: x 1.5 counts as
        // missing, while -1 is a number but lies outside the screen.
        const Case cases[] = {
            { "", "not a JSON object" },
            { "{\"type\":\"key\"", "not a JSON object" },
            { "[1,2]", "not a JSON object" },
            { R"({"type":"key","key":"a"} trailing)", "not a JSON object" },
            { "{\"type\":\"text\",\"text\":\"\xff\"}", "not a JSON object" },
            { R"({"kind":"key"})", "without a type" },
            { R"({"type":"shutdown"})", "unknown message type 'shutdown'" },
            { R"({"type":"stylus","phase":"down","x":1})", "needs phase, x and y" },
            { R"({"type":"stylus","phase":"hover","x":1,"y":1})", "unknown stylus phase" },
            { R"({"type":"stylus","phase":"down","x":-1,"y":1})", "outside the screen" },
            { R"({"type":"stylus","phase":"down","x":1,"y":99999})", "outside the screen" },
            { R"({"type":"stylus","phase":"down","x":1.5,"y":1})", "needs phase, x and y" },
            { R"({"type":"key","key":"warp"})", "neither a key name nor a key code" },
            { R"({"type":"key","key":"0x100"})", "neither a key name nor a key code" },
            { R"({"type":"text","text":""})", "needs characters" },
            { R"({"type":"text","text":7})", "needs characters" },
            { R"({"type":"text","text":")" + std::string(maxTextCharacters + 1, 'a') + "\"}", "longer than" },
            { R"({"type":"command","name":"battery"})", "needs an id and a name" },
            { R"({"type":"command","id":-1,"name":"battery"})", "needs an id and a name" },
            { R"({"type":"command","id":1,"name":"battery","arguments":"50"})", "list of at most" },
            { R"({"type":"command","id":1,"name":"battery","arguments":[50]})", "arguments are texts" },
            { tooManyArguments, "list of at most" },
            { std::string(maxInputBytes + 1, ' '), "larger than" },
        };
        for (const Case& c : cases) {
            auto parsed = parseViewerInput(c.message);
            ASSERT_FALSE(parsed) << c.message;
            // Only a part of the error has to match, so limits and other details may surround it.
            // The printed message is cut to 80 characters because some cases are very long.
            EXPECT_NE(parsed.error().find(c.reason), std::string::npos)
                << c.message.substr(0, 80) << " -> " << parsed.error();
        }
    }

} // namespace
} // namespace kv::emu::viewer
