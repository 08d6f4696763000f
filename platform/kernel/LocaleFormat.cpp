/*
 * Writes a time or date by splitting a picture into runs and then turning each run into digits, a
 * marker or plain text. The split takes the set of element letters as a parameter, so a date
 * letter in a time picture is copied as text, and the reverse. Time formatting can remove the
 * seconds from the list of runs before anything is written. The locale versions only pass on the
 * locale's own pictures.
 */
#include "platform/kernel/LocaleFormat.h"

#include <vector>

namespace kv::kernel {

namespace {

    // A picture split into runs: a run of one repeated element letter, or literal text.
    struct PictureRun {
        char16_t letter = 0; // 0 for literal text
        // Length of a letter run, which selects padding or the long form; it stays 0 for literal
        // text.
        std::size_t count = 0;
        std::u16string literal;
    };

    // Neighbouring literal text, quoted or not, is gathered in one run, and the removal of seconds
    // relies on that when it drops a single run as the separator. `h:mm:ss tt` splits into h, ":",
    // mm, ":", ss, " " and tt: seven runs.
    std::vector<PictureRun> splitPicture(std::u16string_view picture, std::u16string_view letters)
    {
        std::vector<PictureRun> runs;
        // Extends the last run if it is literal and otherwise starts a new one. The reference
        // points into the vector, so it holds only until the next run is added.
        auto literal = [&runs]() -> std::u16string& {
            if (runs.empty() || runs.back().letter != 0)
                runs.push_back(PictureRun {});
            return runs.back().literal;
        };
        for (std::size_t i = 0; i < picture.size();) {
            const char16_t unit = picture[i];
            if (unit == u'\'') {
                // A quoted run; two quotes in a row inside it stand for one quote.
                ++i;
                std::u16string& text = literal();
                // A quote that is never closed takes the rest of the picture as text. The doubled
                // quote is tested before the closing one, so `'o''clock'` gives o'clock.
                while (i < picture.size()) {
                    if (picture[i] == u'\'') {
                        if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                            text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    text += picture[i++];
                }
            } else if (letters.find(unit) != std::u16string_view::npos) {
                std::size_t count = 0;
                while (i < picture.size() && picture[i] == unit) {
                    ++count;
                    ++i;
                }
                runs.push_back(PictureRun { unit, count, {} });
            } else {
                literal() += unit;
                ++i;
            }
        }
        return runs;
    }

    // The value is written at least once, so zero gives "0". The minimum pads but never cuts: 5
    // with two digits gives "05", and 123 stays "123".
    void appendNumber(std::u16string& out, unsigned value, std::size_t minimumDigits)
    {
        std::u16string digits;
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
            value /= 10;
        } while (value != 0);
        while (digits.size() < minimumDigits)
            digits.insert(digits.begin(), u'0');
        out += digits;
    }

    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    unsigned twelveHour(unsigned hour)
    {
        const unsigned onDial = hour % 12;
        return onDial == 0 ? 12 : onDial;
    }

} // namespace

std::u16string formatTimePicture(
    const SystemTime& time, std::u16string_view picture, std::uint32_t flags, const LocaleInfo& locale)
{
    std::vector<PictureRun> runs = splitPicture(picture, u"hHmst");
    if (flags & timeFormat::noSeconds) {
        // The index moves on only when nothing was erased, because the following run slides into
        // the freed place. In `h:mm:ss tt` the seconds are run 4: runs 4 and 3 go, the index
        // becomes 3 and rests on the space, leaving `h:mm tt`.
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].letter != u's') {
                ++i;
                continue;
            }
            // The separator before the seconds goes with them, unless it starts the picture.
            const bool separatorBefore = i >= 2 && runs[i - 1].letter == 0;
            runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i));
            if (separatorBefore) {
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i - 1));
                --i;
            }
        }
    }
    std::u16string out;
    for (const PictureRun& run : runs) {
        // Runs longer than two letters count as two, so `HHH` pads like `HH`.
        const std::size_t digits = run.count >= 2 ? 2 : 1;
        switch (run.letter) {
        case 0:
            out += run.literal;
            break;
        case u'h':
            appendNumber(out, twelveHour(time.hour), digits);
            break;
        case u'H':
            appendNumber(out, time.hour, digits);
            break;
        case u'm':
            appendNumber(out, time.minute, digits);
            break;
        case u's':
            appendNumber(out, time.second, digits);
            break;
        case u't': {
            // Hours 0 to 11 take the morning marker, so midnight is morning and noon is afternoon.
            const std::u16string_view marker = time.hour < 12 ? locale.morningMarker : locale.afternoonMarker;
            // A single `t` writes the marker's first letter. An empty marker, as in the German and
            // French entries, gives no text in either form.
            out += run.count >= 2 ? marker : marker.substr(0, 1);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

std::u16string formatDatePicture(const SystemTime& time, std::u16string_view picture)
{
    std::u16string out;
    for (const PictureRun& run : splitPicture(picture, u"dMy")) {
        switch (run.letter) {
        case 0:
            out += run.literal;
            break;
        case u'd':
            appendNumber(out, time.day, run.count >= 2 ? 2 : 1);
            break;
        case u'M':
            appendNumber(out, time.month, run.count >= 2 ? 2 : 1);
            break;
        // The year 2009 comes out as 9 for `y`, 09 for `yy` and 2009 for `yyyy`.
        case u'y':
            // One or two letters give the year in the century, three or more the whole year.
            if (run.count <= 2)
                appendNumber(out, time.year % 100u, run.count);
            else
                appendNumber(out, time.year, 4);
            break;
        default:
            break;
        }
    }
    return out;
}

std::u16string formatTime(const SystemTime& time, std::uint32_t flags, const LocaleInfo& locale)
{
    return formatTimePicture(time, locale.timePicture, flags, locale);
}

std::u16string formatShortDate(const SystemTime& time, const LocaleInfo& locale)
{
    return formatDatePicture(time, locale.shortDatePicture);
}

} // namespace kv::kernel
