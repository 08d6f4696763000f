/*
 * Checks the small JSON reader and writer by round trips and by lists of texts that must be
 * refused. A JsonRecord is written with toJson and parsed back into a map from names to strings,
 * 64-bit integers or booleans; listings do the same with an array of such records.
 */
#include "emulator/device/FlatJson.h"

#include <gtest/gtest.h>

namespace kv::emu {
namespace {

    TEST(FlatJson, WrittenRecordReadsBackWithEscapes)
    {
        JsonRecord record;
        record.add("text", "quote \" backslash \\ newline \n tab \t bell \x07 é")
            .add("number", std::int64_t { -9007199254740993 })
            .add("flag", false);
        auto parsed = parseFlatJsonObject(record.toJson());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(
            std::get<std::string>(parsed->at("text")), "quote \" backslash \\ newline \n tab \t bell \x07 é");
        EXPECT_EQ(std::get<std::int64_t>(parsed->at("number")), -9007199254740993);
        EXPECT_EQ(std::get<bool>(parsed->at("flag")), false);
    }

    TEST(FlatJson, DecodesUnicodeEscapesIncludingSurrogatePairs)
    {
        // The pair d83d, de00 combines to one character: 3d shifted left by ten bits is f400, plus
        // 200 and 10000 gives 1f600.
        auto parsed = parseFlatJsonObject(R"({"a": "\u00e9\ud83d\ude00\/"})");
        ASSERT_TRUE(parsed);
        EXPECT_EQ(std::get<std::string>(parsed->at("a")), "é😀/");
    }

    TEST(FlatJson, RefusesAnythingButOneFlatObject)
    {
        // Numbers must be whole and fit 64 bits, names must not repeat, and half of a surrogate
        // pair is refused whichever half it is.
        for (const char* text : {
                 "",
                 "[]",
                 R"({"a": {"b": 1}})",
                 R"({"a": [1]})",
                 R"({"a": 1.5})",
                 R"({"a": 1e3})",
                 R"({"a": 1, "a": 2})",
                 R"({"a": 1} x)",
                 R"({"a": 1,})",
                 R"({"a" 1})",
                 R"({"a": "\x"})",
                 R"({"a": "\ud83d"})",
                 R"({"a": "\ude00"})",
                 "{\"a\": \"line\nbreak\"}",
                 R"({"a": "unterminated)",
                 R"({"a": 99999999999999999999})",
                 R"({"a": nul})",
             })
            EXPECT_FALSE(parseFlatJsonObject(text)) << text;
    }

    TEST(FlatJson, EmptyObjectAndWhitespace)
    {
        // An empty object is a valid record, unlike the empty text refused above.
        auto parsed = parseFlatJsonObject(" \n{ }\n");
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->empty());
    }

} // namespace
} // namespace kv::emu

namespace kv::emu {
namespace {

    TEST(FlatJsonArray, ListingReadsBackRecordByRecord)
    {
        std::vector<JsonRecord> records(2);
        records[0].add("pid", std::int64_t { 7 });
        // Records in one listing may have different fields.
        records[1].add("pid", std::int64_t { 9 }).add("module", "\\Windows\\x.exe");
        auto parsed = parseFlatJsonArray(toJson(records));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->size(), 2u);
        EXPECT_EQ(std::get<std::int64_t>((*parsed)[1].at("pid")), 9);
        EXPECT_EQ(std::get<std::string>((*parsed)[1].at("module")), "\\Windows\\x.exe");
        EXPECT_EQ(parseFlatJsonArray(toJson({}))->size(), 0u);
        // Elements must be objects, and nothing but whitespace may follow the closing bracket.
        for (const char* text : { "[1]", "[{}", "[{},]", "{}", "[[]]", "[{}] {}" })
            EXPECT_FALSE(parseFlatJsonArray(text)) << text;
    }

} // namespace
} // namespace kv::emu
