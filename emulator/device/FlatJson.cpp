/*
 * Writes flat records as JSON text and reads such text back. On the way out, each record keeps its
 * fields in the order they were added, and both keys and string values pass through quoteJson. On
 * the way in, the two free functions each build a parser for one text, whose methods share a
 * single read position that moves forward past what they accept. Failure is an empty optional
 * handed up through the callers, so a document yields a complete result or none. The parser keeps
 * no record of where or why it stopped.
 */
#include "emulator/device/FlatJson.h"

#include "emulator/device/PrintableText.h"

#include <charconv>

namespace kv::emu {

JsonRecord& JsonRecord::add(std::string key, std::string value)
{
    fields_.emplace_back(std::move(key), std::move(value));
    return *this;
}

// A plain int argument is ambiguous between this overload and the bool one, as both need a
// conversion of equal rank, so a caller has to pass a std::int64_t.
JsonRecord& JsonRecord::add(std::string key, std::int64_t value)
{
    fields_.emplace_back(std::move(key), value);
    return *this;
}

// A string literal converts to bool by a standard conversion, which beats the one to std::string;
// without the const char* overload it would land here and be written as true.
JsonRecord& JsonRecord::add(std::string key, bool value)
{
    fields_.emplace_back(std::move(key), value);
    return *this;
}

std::string quoteJson(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    auto escapeUnit = [](std::string& out, unsigned unit) {
        out += "\\u00";
        out += hexDigits[(unit >> 4) & 0xF];
        out += hexDigits[unit & 0xF];
    };
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Control characters are escaped, the C1 ones (two UTF-8 bytes) too, so that JSON shown
            // on a terminal cannot drive it; the value read back is the same.
            if (byte < 0x80 && isControlCharacter(byte)) {
                escapeUnit(out, byte);
            } else if (byte == 0xC2 && i + 1 < text.size()
                && isControlCharacter(static_cast<unsigned char>(text[i + 1]))) {
                escapeUnit(out, static_cast<unsigned char>(text[++i]));
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonRecord::toJson() const
{
    std::string out = "{";
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += quoteJson(fields_[i].first);
        out += ": ";
        // The last branch takes whatever is left to be bool: a new alternative in JsonScalar needs
        // its own test here, or std::get would throw.
        const JsonScalar& value = fields_[i].second;
        if (const auto* text = std::get_if<std::string>(&value))
            out += quoteJson(*text);
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            out += std::to_string(*number);
        else
            out += std::get<bool>(value) ? "true" : "false";
    }
    out += "}";
    return out;
}

std::string toJson(const std::vector<JsonRecord>& records)
{
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += ",\n ";
        out += records[i].toJson();
    }
    out += "]";
    return out;
}

namespace {

    // Recursive-descent reader for one document. A method that accepts its part leaves position_
    // just behind it; after a failure position_ may stand anywhere, so an instance serves one
    // document call. position_ never passes text_.size(), which the subtraction in parseHex4 and
    // the substr in consumeWord rely on.
    class FlatObjectParser {
    public:
        explicit FlatObjectParser(std::string_view text)
            : text_(text)
        {
        }

        std::optional<std::map<std::string, JsonScalar>> parseObjectDocument()
        {
            auto object = parseObject();
            return object && atEnd() ? object : std::nullopt;
        }

        std::optional<std::vector<std::map<std::string, JsonScalar>>> parseArrayDocument()
        {
            std::vector<std::map<std::string, JsonScalar>> objects;
            skipSpace();
            if (!consume('['))
                return std::nullopt;
            skipSpace();
            if (!consume(']')) {
                do {
                    auto object = parseObject();
                    if (!object)
                        return std::nullopt;
                    objects.push_back(std::move(*object));
                    skipSpace();
                } while (consume(','));
                if (!consume(']'))
                    return std::nullopt;
            }
            if (!atEnd())
                return std::nullopt;
            return objects;
        }

    private:
        bool atEnd()
        {
            skipSpace();
            return position_ == text_.size();
        }

        std::optional<std::map<std::string, JsonScalar>> parseObject()
        {
            std::map<std::string, JsonScalar> object;
            skipSpace();
            if (!consume('{'))
                return std::nullopt;
            skipSpace();
            if (!consume('}')) {
                do {
                    skipSpace();
                    auto key = parseString();
                    skipSpace();
                    if (!key || !consume(':'))
                        return std::nullopt;
                    skipSpace();
                    auto value = parseScalar();
                    // emplace leaves an existing key alone and reports false, which turns a
                    // duplicate key into a failure instead of letting one value win silently.
                    if (!value || !object.emplace(std::move(*key), std::move(*value)).second)
                        return std::nullopt;
                    skipSpace();
                } while (consume(','));
                if (!consume('}'))
                    return std::nullopt;
            }
            return object;
        }

        bool consume(char expected)
        {
            if (position_ < text_.size() && text_[position_] == expected) {
                ++position_;
                return true;
            }
            return false;
        }

        bool consumeWord(std::string_view word)
        {
            // substr shortens to what is left, so a text that ends early compares unequal. What
            // follows the word is not looked at: in truex the x remains, and parseObject then
            // finds neither comma nor brace.
            if (text_.substr(position_, word.size()) != word)
                return false;
            position_ += word.size();
            return true;
        }

        void skipSpace()
        {
            while (position_ < text_.size()
                && (text_[position_] == ' ' || text_[position_] == '\n' || text_[position_] == '\r'
                    || text_[position_] == '\t'))
                ++position_;
        }

        std::optional<JsonScalar> parseScalar()
        {
            if (position_ >= text_.size())
                return std::nullopt;
            char first = text_[position_];
            if (first == '"') {
                auto text = parseString();
                if (!text)
                    return std::nullopt;
                return JsonScalar(std::move(*text));
            }
            if (consumeWord("true"))
                return JsonScalar(true);
            if (consumeWord("false"))
                return JsonScalar(false);
            // What is left must be a number: null, { and [ fail here because from_chars finds no
            // digits, and 9223372036854775808 fails as out of range, one above the largest
            // std::int64_t.
            std::int64_t number = 0;
            const char* begin = text_.data() + position_;
            const char* end = text_.data() + text_.size();
            auto [next, error] = std::from_chars(begin, end, number);
            if (error != std::errc() || next == begin)
                return std::nullopt;
            // A fraction or exponent would make this something other than an integer.
            if (next != end && (*next == '.' || *next == 'e' || *next == 'E'))
                return std::nullopt;
            position_ += static_cast<std::size_t>(next - begin);
            return JsonScalar(number);
        }

        std::optional<std::uint32_t> parseHex4()
        {
            if (text_.size() - position_ < 4)
                return std::nullopt;
            std::uint32_t value = 0;
            auto [next, error]
                = std::from_chars(text_.data() + position_, text_.data() + position_ + 4, value, 16);
            // from_chars stops quietly at the first character that is no hex digit: 12g4 gives no
            // error but ends after two characters, so the end is checked as well.
            if (error != std::errc() || next != text_.data() + position_ + 4)
                return std::nullopt;
            position_ += 4;
            return value;
        }

        // Picks the shortest encoding, putting the high bits in the lead byte and six bits in each
        // byte after it: 0x20AC gives E2 82 AC. Lone surrogates do not arrive here, as
        // parseEscapedCodePoint refuses them.
        static void appendUtf8(std::string& out, std::uint32_t codePoint)
        {
            if (codePoint < 0x80) {
                out += static_cast<char>(codePoint);
            } else if (codePoint < 0x800) {
                out += static_cast<char>(0xC0 | (codePoint >> 6));
                out += static_cast<char>(0x80 | (codePoint & 0x3F));
            } else if (codePoint < 0x10000) {
                out += static_cast<char>(0xE0 | (codePoint >> 12));
                out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (codePoint & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (codePoint >> 18));
                out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (codePoint & 0x3F));
            }
        }

        std::optional<std::uint32_t> parseEscapedCodePoint()
        {
            auto first = parseHex4();
            if (!first)
                return std::nullopt;
            if (*first >= 0xDC00 && *first <= 0xDFFF)
                return std::nullopt;
            if (*first < 0xD800 || *first > 0xDBFF)
                return first;
            if (!consumeWord("\\u"))
                return std::nullopt;
            auto second = parseHex4();
            if (!second || *second < 0xDC00 || *second > 0xDFFF)
                return std::nullopt;
            return 0x10000 + ((*first - 0xD800) << 10) + (*second - 0xDC00);
        }

        // Expects the opening quote at position_ and returns the decoded text without quotes,
        // having moved past the closing one. Bytes of 0x80 and up are copied without checking that
        // they form valid UTF-8.
        std::optional<std::string> parseString()
        {
            if (!consume('"'))
                return std::nullopt;
            std::string out;
            while (position_ < text_.size()) {
                char c = text_[position_++];
                if (c == '"')
                    return out;
                // Without the cast, bytes from 0x80 would be negative where char is signed and be
                // refused as control characters.
                if (static_cast<unsigned char>(c) < 0x20)
                    return std::nullopt;
                if (c != '\\') {
                    out += c;
                    continue;
                }
                if (position_ >= text_.size())
                    return std::nullopt;
                char escape = text_[position_++];
                switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    auto codePoint = parseEscapedCodePoint();
                    if (!codePoint)
                        return std::nullopt;
                    appendUtf8(out, *codePoint);
                    break;
                }
                default:
                    return std::nullopt;
                }
            }
            return std::nullopt;
        }

        // A view, not a copy: the characters must outlive the parser, which the two functions
        // below ensure by using it within one expression.
        std::string_view text_;
        std::size_t position_ = 0;
    };

} // namespace

std::optional<std::map<std::string, JsonScalar>> parseFlatJsonObject(std::string_view text)
{
    return FlatObjectParser(text).parseObjectDocument();
}

std::optional<std::vector<std::map<std::string, JsonScalar>>> parseFlatJsonArray(std::string_view text)
{
    return FlatObjectParser(text).parseArrayDocument();
}

} // namespace kv::emu
