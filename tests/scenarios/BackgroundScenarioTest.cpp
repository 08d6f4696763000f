// The locked screen's background on a running device: the screen captured before the lock, images
// of the background list centred or stretched, the slideshow and its place kept across locks, image
// files that do not load, and the plain colour after the screen has turned. The probe program runs
// the lock with the list beside it; the tests compare the screen pixel by pixel. The status display
// is switched off so that only the background shows.

#include "common/Settings.h"
#include "platform/gfx/PngWriter.h"
#include "tests/scenarios/BackgroundListFile.h"
#include "tests/scenarios/LockScreenFixture.h"

#include <string>
#include <vector>

namespace kv::test {
namespace {

    using namespace std::chrono_literals;
    using Orientation = emu::DeviceControl::Orientation;

    constexpr std::uint32_t passwordCancelId = 1009;

    constexpr gfx::Pixel white = 0xFFFFFF, beneath = 0x3366CC, red = 0xCC2020, green = 0x20A040,
                         blue = 0x2040C0, yellow = 0xE0C020;

    // Four quadrants in four colours: where each part of an image lands shows how it was placed.
    gfx::Pixel quadrantColour(int x, int y, int width, int height)
    {
        // With an odd size the middle column and row belong to the right and bottom: at width 5
        // the columns 0 and 1 are left, 2 to 4 are right.
        const bool right = x >= width / 2;
        const bool bottom = y >= height / 2;
        return bottom ? (right ? yellow : blue) : (right ? green : red);
    }

    gfx::Bitmap quadrants(int width, int height)
    {
        gfx::Bitmap image = gfx::Bitmap::create(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.surface().set(x, y, quadrantColour(x, y, width, height));
        return image;
    }

    // The size does not matter to the tests that use it: they stretch the image over the screen
    // and look at the middle pixel.
    gfx::Bitmap solid(gfx::Pixel colour)
    {
        gfx::Bitmap image = gfx::Bitmap::create(64, 48);
        image.surface().fill(image.surface().bounds(), colour);
        return image;
    }

    // Each test runs once per screen in the list at the end, with the profile and orientation
    // taken from the case.
    class BackgroundTest : public LockScreenTest, public ::testing::WithParamInterface<GoldenCase> {
    protected:
        std::string profileName() const override { return GetParam().profile; }

        void SetUp() override
        {
            LockScreenTest::SetUp();
            // A fatal failure in the base class returns from that function alone, so it has to be
            // asked for here before the device is used.
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(Settings().SetShowInfo(false));
            // The turn comes before any lock, so the test's own orientation is the one in which
            // the screen is captured.
            if (GetParam().landscape) {
                ASSERT_TRUE(device().rotate(Orientation::landscape));
            }
            ASSERT_TRUE(sync());
        }

        void writeImage(std::u16string_view path, const gfx::Bitmap& image)
        {
            const std::vector<std::uint8_t> png = gfx::encodePng(image.surface());
            // A failed write ends this helper but not the calling test, which goes on with the
            // failure recorded.
            ASSERT_TRUE(writeDeviceFile(path, std::string(png.begin(), png.end())));
        }

        void writeList(const std::vector<std::u16string>& images, bool slideshow, int delaySeconds = 30)
        {
            // The place is 0, so a lock that follows begins with the first image.
            ASSERT_TRUE(writeBackgroundList({ images, 0, slideshow, delaySeconds }));
        }

        // One lock of several in a test: the right password ends it.
        void unlock()
        {
            openPasswordScreen();
            submit(rightPassword);
            // The exit code 0 of the lock's process is the sign that the password ended it. The
            // process id must be set, so a lock has to come before this call.
            EXPECT_EQ(waitForExit(*lockPid_), std::optional<std::int32_t>(0));
            ASSERT_TRUE(sync());
        }

        // The counter gives each picture of a test its own name, since one test takes several.
        gfx::Bitmap screenshot() { return LockScreenTest::screenshot("shot" + std::to_string(++shots_)); }

        gfx::Pixel middle()
        {
            const gfx::Bitmap shot = screenshot();
            // A screenshot that failed gives 0, black, which is none of the colours the tests
            // expect; the comparison then fails instead of reading an empty bitmap.
            return shot ? shot.surface().at(shot.width() / 2, shot.height() / 2) & gfx::kPixelMask : 0;
        }

        int shots_ = 0;
    };

    // The first pixel where two screens differ, or nothing.
    ::testing::AssertionResult sameScreen(const gfx::Bitmap& actual, const gfx::Bitmap& expected)
    {
        // An empty picture fails here, and equal sizes are needed before the loops, which read
        // both pictures at the same coordinates.
        if (!actual || actual.size() != expected.size())
            return ::testing::AssertionFailure() << "sizes differ";
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x) {
                // Both sides are masked, so bits outside the colour cannot make two equal pixels
                // differ.
                const gfx::Pixel got = actual.surface().at(x, y) & gfx::kPixelMask;
                const gfx::Pixel want = expected.surface().at(x, y) & gfx::kPixelMask;
                if (got != want)
                    return ::testing::AssertionFailure()
                        << "at (" << x << ", " << y << ") " << std::hex << got << " instead of " << want;
            }
        return ::testing::AssertionSuccess();
    }

    TEST_P(BackgroundTest, TheLockedScreenShowsTheScreenAsItWasJustBefore)
    {
        startBeneath();
        // The patch makes one area of the screen different from its surroundings, so a picture
        // drawn at an offset would not compare equal.
        ASSERT_TRUE(run(u"\\WindowProbe.exe", u"window Patch fill CC6633 at 30 50 90 70"));
        ASSERT_TRUE(sync());
        // An empty list shows the picture as well, even with images asked for.
        writeList({}, true, 10);
        for (const bool useBackground : { false, true }) {
            SCOPED_TRACE(useBackground ? "empty list" : "no images");
            ASSERT_TRUE(Settings().SetUseBackground(useBackground));
            const gfx::Bitmap before = screenshot();
            lock();
            EXPECT_TRUE(sameScreen(screenshot(), before));
            // Thirty seconds are three of the list's delays of 10 s. With no image to turn to, the
            // picture has to stay the same.
            ASSERT_TRUE(advance(30s));
            EXPECT_TRUE(sameScreen(screenshot(), before));
            unlock();
        }
    }

    TEST_P(BackgroundTest, AnImageIsCentredOnWhiteOrStretchedOverTheWholeScreen)
    {
        struct Case {
            const char* name;
            int width;
            int height;
            bool fillScreen;
        };
        ASSERT_TRUE(Settings().SetUseBackground(true));
        // The large image exceeds the small one in both directions and stands for an image that
        // does not fit the screen.
        for (const Case test : { Case { "small centred", 120, 80, false },
                 Case { "small stretched", 120, 80, true }, Case { "large centred", 900, 700, false } }) {
            SCOPED_TRACE(test.name);
            writeImage(u"\\My Documents\\back.png", quadrants(test.width, test.height));
            writeList({ u"\\My Documents\\back.png" }, false);
            ASSERT_TRUE(Settings().SetFillScreen(test.fillScreen));
            lock();
            const gfx::Bitmap shot = screenshot();
            ASSERT_TRUE(shot);
            const int width = shot.width(), height = shot.height();
            if (test.fillScreen) {
                // Each quadrant covers a quarter of the screen, whatever the image's proportions.
                for (const auto& [x, y] :
                    { std::pair { 0, 0 }, { width - 1, 0 }, { 0, height - 1 }, { width - 1, height - 1 },
                        { width / 2 - 2, height / 2 - 2 }, { width / 2 + 1, height / 2 + 1 } })
                    EXPECT_EQ(shot.surface().at(x, y) & gfx::kPixelMask, quadrantColour(x, y, width, height))
                        << x << ", " << y;
            } else {
                // An image larger than the screen starts at 0 and loses its right and lower parts.
                // At a screen width of 480, the 120 wide image starts at 180, while for the 900
                // wide one (480 - 900) / 2 = -210 is raised to 0.
                const int left = std::max(0, (width - test.width) / 2);
                const int top = std::max(0, (height - test.height) / 2);
                gfx::Bitmap expected = gfx::Bitmap::create(width, height);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const bool inside
                            = x >= left && x < left + test.width && y >= top && y < top + test.height;
                        // Colours are computed from the position within the image, not on the
                        // screen, and everything outside the image is white.
                        expected.surface().set(x, y,
                            inside ? quadrantColour(x - left, y - top, test.width, test.height) : white);
                    }
                EXPECT_TRUE(sameScreen(shot, expected));
            }
            unlock();
        }
    }

    TEST_P(BackgroundTest, TheSlideshowMovesOnEveryDelayAndAtOnceAfterAnUnlockAttemptAndGoesOnAtTheNextLock)
    {
        writeImage(u"\\My Documents\\1.png", solid(red));
        writeImage(u"\\My Documents\\2.png", solid(green));
        writeImage(u"\\My Documents\\3.png", solid(blue));
        writeList({ u"\\My Documents\\1.png", u"\\My Documents\\2.png", u"\\My Documents\\3.png" }, true, 10);
        Settings settings;
        ASSERT_TRUE(settings.SetUseBackground(true));
        ASSERT_TRUE(settings.SetFillScreen(true));
        lock();
        EXPECT_EQ(middle(), red);
        // Stopping at 9 s shows that the first image keeps its full delay. It also sets the later
        // checks between turns: turns fall at 10, 20 and 30 s, the checks at 19, 29 and 39 s.
        ASSERT_TRUE(advance(9s));
        EXPECT_EQ(middle(), red);
        // The last step goes from the third image back to the first, so the list wraps round.
        for (const gfx::Pixel colour : { green, blue, red }) {
            ASSERT_TRUE(advance(10s));
            EXPECT_EQ(middle(), colour);
        }

        // Opening the password screen and cancelling it counts as an attempt; red, the first
        // image, then gives way to green with no time advanced.
        openPasswordScreen();
        ASSERT_TRUE(tapControl(passwordTitle, passwordCancelId));
        ASSERT_TRUE(sync());
        EXPECT_EQ(middle(), green) << "an unlock attempt did not move the slideshow on";
        ASSERT_TRUE(advance(10s));
        EXPECT_EQ(middle(), blue) << "the delay did not start anew after the attempt";
        ASSERT_TRUE(advance(10s));
        EXPECT_EQ(middle(), red);

        // The next lock takes up the slideshow after the image shown last.
        unlock();
        // Red is image 0, and the place saved is that of the image to come, 0 + 1 = 1. The lock
        // below therefore opens with green.
        EXPECT_EQ(savedBackgroundList().index(), 1);
        lock();
        EXPECT_EQ(middle(), green);
    }

    // A list file's delay outside what the Images List accepts is held to 1 s at the least: a
    // slideshow of no delay would turn without pause.
    TEST_P(BackgroundTest, ASlideshowDelayOfNothingInTheListFileTurnsOncePerSecond)
    {
        writeImage(u"\\My Documents\\1.png", solid(red));
        writeImage(u"\\My Documents\\2.png", solid(green));
        writeList({ u"\\My Documents\\1.png", u"\\My Documents\\2.png" }, true, 0);
        Settings settings;
        ASSERT_TRUE(settings.SetUseBackground(true));
        ASSERT_TRUE(settings.SetFillScreen(true));
        lock();
        EXPECT_EQ(middle(), red);
        // The delay of 0 behaves as 1 s: green after the first second, and red again after the
        // next, as the list has two images.
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(middle(), green);
        ASSERT_TRUE(advance(1s));
        EXPECT_EQ(middle(), red);
    }

    TEST_P(BackgroundTest, AnImageThatDoesNotLoadShowsTheScreenPictureAndTheSlideshowGoesOn)
    {
        // Gives the screen a known colour before the lock, which the middle pixel shows whenever
        // an image fails to load.
        startBeneath();
        writeImage(u"\\My Documents\\first.png", solid(red));
        writeImage(u"\\My Documents\\last.png", solid(blue));
        const std::vector<std::uint8_t> png = gfx::encodePng(solid(green).surface());
        // Sixty bytes hold the PNG signature and header chunk, 8 + 25 = 33 bytes, so the file
        // starts out as a valid image and breaks off later.
        ASSERT_TRUE(
            writeDeviceFile(u"\\My Documents\\truncated.png", std::string(png.begin(), png.begin() + 60)));
        ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\garbage.jpg", std::string(500, '\x5A')));
        // A bitmap header that claims 30000 × 30000 pixels and brings none.
        std::string huge = std::string("BM") + std::string(52, '\0');
        // Writes a number with its lowest byte first, as the bitmap format stores it: 30000 is
        // 0x7530 and becomes the bytes 30 75 00 00.
        const auto put32 = [&huge](std::size_t at, std::uint32_t value) {
            for (int i = 0; i < 4; ++i)
                huge[at + i] = static_cast<char>(value >> (8 * i));
        };
        // The header is 14 bytes for the file and 40 for the image, so the pixels would begin at
        // byte 54, exactly where this file ends.
        put32(10, 54);
        put32(14, 40);
        // Width and height follow, then one plane and 32 bits per pixel. The pixels claimed would
        // take 30000 × 30000 × 4 = 3.6 billion bytes, more than a signed 32-bit number can hold.
        put32(18, 30000);
        put32(22, 30000);
        huge[26] = 1;
        huge[28] = 32;
        ASSERT_TRUE(writeDeviceFile(u"\\My Documents\\huge.bmp", huge));
        // The file missing.png is not written at all, which adds a path with nothing behind it to
        // the three damaged files.
        writeList(
            { u"\\My Documents\\first.png", u"\\My Documents\\truncated.png", u"\\My Documents\\garbage.jpg",
                u"\\My Documents\\huge.bmp", u"\\My Documents\\missing.png", u"\\My Documents\\last.png" },
            true, 10);
        Settings settings;
        ASSERT_TRUE(settings.SetUseBackground(true));
        ASSERT_TRUE(settings.SetFillScreen(true));
        lock();
        EXPECT_EQ(middle(), red);
        // Each of the four images that fail keeps its turn of 10 s and is not skipped, so the
        // screen picture is seen four times before blue; the list then wraps to red.
        for (const gfx::Pixel colour : { beneath, beneath, beneath, beneath, blue, red }) {
            ASSERT_TRUE(advance(10s));
            EXPECT_EQ(middle(), colour);
        }
        EXPECT_TRUE(locked());
        unlock();
    }

    TEST_P(BackgroundTest, TurnedAwayTheScreenShowsTheDialogColourAndTurnedBackThePictureFromTheStart)
    {
        startBeneath();
        const gfx::Bitmap before = screenshot();
        lock();
        // The starting orientation is the one SetUp chose, so the first rotation always changes
        // the screen and the second restores it.
        const Orientation start = GetParam().landscape ? Orientation::landscape : Orientation::portrait;
        const Orientation other = GetParam().landscape ? Orientation::portrait : Orientation::landscape;
        ASSERT_TRUE(device().rotate(other));
        ASSERT_TRUE(sync());
        const gfx::Bitmap turned = screenshot();
        ASSERT_TRUE(turned);
        // The expected picture takes its size from the turned screenshot, because the rotation
        // swaps width and height.
        gfx::Bitmap plain = gfx::Bitmap::create(turned.width(), turned.height());
        // The colour is read from the settings and converted to a pixel, so the test follows
        // whatever dialog colour is configured.
        plain.surface().fill(plain.surface().bounds(), gfx::toPixel(Settings().MainDlgBackColor()));
        EXPECT_TRUE(sameScreen(turned, plain));

        ASSERT_TRUE(device().rotate(start));
        ASSERT_TRUE(sync());
        // The picture captured before the lock has to survive the time it could not be shown, and
        // return pixel for pixel.
        EXPECT_TRUE(sameScreen(screenshot(), before));
        EXPECT_TRUE(locked());
    }

    const auto screens = ::testing::Values(GoldenCase { "vga", false, "vga-portrait", "VgaPortrait" },
        GoldenCase { "vga", true, "vga-landscape", "VgaLandscape" },
        GoldenCase { "qvga", false, "qvga-portrait", "QvgaPortrait" },
        GoldenCase { "qvga", true, "qvga-landscape", "QvgaLandscape" });
    // GoogleTest builds the test's name from this, so each case needs a distinct name of letters,
    // digits or underscores; the hyphenated name in the case would not do.
    const auto screenName = [](const auto& param) { return param.param.testName; };

    INSTANTIATE_TEST_SUITE_P(Screens, BackgroundTest, screens, screenName);

} // namespace
} // namespace kv::test
