#pragma once

// The process's text machinery: matches the handheld's face names to installed fonts through
// fontconfig, rasterises glyphs with FreeType and keeps them, so a repaint reuses the
// coverage masks instead of rasterising again. Safe to call from several threads.

#include "platform/gfx/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::gfx {

// A font ready to draw: which loaded face, at which pixel size, with which adjustments.
struct ResolvedFont {
    int faceId = -1;
    int emPixels = 0;
    bool synthesiseBold = false;
    bool synthesiseItalic = false;
    bool monochrome = false;
    friend bool operator==(const ResolvedFont&, const ResolvedFont&) = default;
};

struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};

// A glyph's coverage (0-255 per pixel, rows of `width`), placed relative to the pen on the baseline.
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

class FontEngine {
public:
    static FontEngine& instance();

    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;
    ~FontEngine();

    // None when no installed font can be loaded at all.
    std::optional<ResolvedFont> resolve(const FontDescription& description);
    LineMetrics metrics(const ResolvedFont& font);
    // The cached glyph for a character; the reference stays valid for the life of the process.
    const GlyphImage& glyph(const ResolvedFont& font, char32_t character);

    // The installed file a face resolved to, for diagnostics and tests.
    std::string faceFile(int faceId);
    // Glyphs rasterised since start: a warm repaint leaves it unchanged.
    std::uint64_t rasterisedGlyphs();

private:
    FontEngine();

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kv::gfx
