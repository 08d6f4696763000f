// The text-mode line reader over device files: line ends, carriage returns, the character limit
// of one read, the end-of-file test and the code page.

#include "platform/kernel/TextLineReader.h"
#include "platform/kernel/TextConversion.h"
#include "tests/harness/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv::kernel {
namespace {

    class TextLineReaderTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // With the temporary folder as the device root, a device path such as \skin.txt leads
            // to a file directly inside it.
            ASSERT_FALSE(folder_.path().empty());
            setDeviceRoots({ folder_.path(), {} });
        }
        void TearDown() override
        {
            // The folder is a member and is removed after TearDown, so by then no stream should be
            // open in it and the device roots should no longer point there.
            closeAllStreams();
            setDeviceRoots({});
        }

        void write(const std::string& content)
        {
            // Binary mode keeps the line ends exactly as given. The unnamed stream closes at the
            // end of the statement, so the content is complete before a reader opens the file.
            std::ofstream(folder_.path() / "skin.txt", std::ios::binary) << content;
        }

        // Every line read with the given limit, until the reader has nothing left.
        std::vector<std::string> readAll(std::size_t limit)
        {
            TextLineReader reader(u"\\skin.txt");
            EXPECT_TRUE(reader.isOpen());
            std::vector<std::string> lines;
            // An empty line is still an optional with a value, so blank lines do not end the loop;
            // nullopt does.
            while (auto line = reader.readLine(limit))
                lines.push_back(toUtf8(*line));
            EXPECT_TRUE(reader.atEnd());
            return lines;
        }

        kv::test::TemporaryFolder folder_ { "kv-text-lines" };
    };

    using Lines = std::vector<std::string>;

    TEST_F(TextLineReaderTest, LinesAndCarriageReturns)
    {
        struct Case {
            std::string content;
            Lines lines;
        };
        // A carriage return is dropped just before a line feed and kept anywhere else. A final
        // line feed does not start another line. Byte 0x80 becomes the euro sign, as in
        // Windows-1252.
        const std::vector<Case> cases = {
            { "one\r\ntwo\nthree", { "one", "two", "three" } },
            { "one\n\ntwo\n", { "one", "", "two" } },
            { "cr\ralone\r\n", { "cr\ralone" } },
            { "end\r", { "end\r" } },
            { "", {} },
            { "\xef\xbb\xbfsig\n", { "\u00ef\u00bb\u00bfsig" } }, // a UTF-8 mark stays three characters
            { "0x80 \x80\n", { "0x80 \u20ac" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.content);
            write(c.content);
            EXPECT_EQ(readAll(255), c.lines);
        }
    }

    TEST_F(TextLineReaderTest, ALongLineComesInPiecesOfTheLimit)
    {
        // With a limit of 3, "g" ends at its line feed. "xyz" fills the limit exactly and leaves
        // its line feed unread, so the next read returns an empty piece.
        write("abcdefg\nxyz\n");
        EXPECT_EQ(readAll(3), (Lines { "abc", "def", "g", "xyz", "" }))
            << "a line feed just past the limit ends an empty piece";
    }

    TEST_F(TextLineReaderTest, EndOfFileIsSeenOnlyByTheReadThatRunsIntoIt)
    {
        write("a\nb\n");
        // The upper-case name opens skin.txt, so lookup ignores letter case.
        TextLineReader reader(u"\\SKIN.TXT");
        ASSERT_TRUE(reader.isOpen());
        EXPECT_EQ(reader.readLine(255), u"a");
        EXPECT_EQ(reader.readLine(255), u"b");
        EXPECT_FALSE(reader.atEnd()) << "the last line feed was read, not the end";
        EXPECT_EQ(reader.readLine(255), std::nullopt);
        EXPECT_TRUE(reader.atEnd());

        write("last");
        TextLineReader unterminated(u"\\skin.txt");
        // Looking for a line feed after "last" runs into the end of the file, so the same read
        // returns text and sets the end state.
        EXPECT_EQ(unterminated.readLine(255), u"last");
        EXPECT_TRUE(unterminated.atEnd());
    }

    TEST_F(TextLineReaderTest, AMissingFileIsNotOpen)
    {
        TextLineReader reader(u"\\missing.txt");
        EXPECT_FALSE(reader.isOpen());
        // A reader that is not open answers just as one at its end does, so isOpen tells the two
        // apart.
        EXPECT_EQ(reader.readLine(255), std::nullopt);
    }

} // namespace
} // namespace kv::kernel
