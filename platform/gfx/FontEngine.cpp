/*
 * Turns a font description into a loaded face with a pixel size, then into line metrics and cached
 * glyph masks. A caller first uses resolve, which maps the face name through the alias table, asks
 * fontconfig for a file and opens it with FreeType; the result is then passed to metrics and
 * glyph. One State holds the FreeType library, the loaded faces and the caches, and it lives as
 * long as the process-wide engine. The public methods take its mutex, while the State helpers
 * expect it to be held already.
 */
#include "platform/gfx/FontEngine.h"

#include "platform/kernel/TextConversion.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace kv::gfx {

namespace {

    // The handheld's faces and the installed families that stand in for them.
    struct FaceAlias {
        std::string_view face;
        std::string_view family;
        bool alwaysBold;
    };

    // The keys must be lower case, because resolve compares them with the lowered face name. An
    // alias marked bold asks for a bold face whatever weight the description has.
    constexpr FaceAlias kFaceAliases[] = {
        { "tahoma", "DejaVu Sans", false },
        { "comic sans ms", "Comic Neue", false },
        { "system", "DejaVu Sans Condensed", true },
    };

    constexpr int kDefaultEmPixels = 12;
    constexpr int kBoldWeight = 600;

    std::string lowerAscii(std::string text)
    {
        // Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through intact.
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        return text;
    }

    struct FaceRequest {
        std::string family;
        bool bold = false;
        bool italic = false;
        auto operator<=>(const FaceRequest&) const = default;
    };

    // Holds everything that changes a glyph's pixels; an adjustment left out here would make
    // differently drawn fonts share one cached mask.
    struct GlyphKey {
        int faceId;
        int emPixels;
        unsigned flags;
        char32_t character;
        bool operator==(const GlyphKey&) const = default;
    };

    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& key) const
        {
            std::size_t h = std::hash<int> {}(key.faceId);
            h = h * 31 + std::hash<int> {}(key.emPixels);
            h = h * 31 + key.flags;
            return h * 1000003 + key.character;
        }
    };

    unsigned glyphFlags(const ResolvedFont& font)
    {
        // Gives each adjustment its own bit, so bold and monochrome together make 1 | 4 = 5.
        return (font.synthesiseBold ? 1u : 0u) | (font.synthesiseItalic ? 2u : 0u)
            | (font.monochrome ? 4u : 0u);
    }

} // namespace

struct FontEngine::State {
    // Not recursive, so State helpers must not call the engine's public methods. It also guards
    // each face's current size and glyph slot, which FreeType overwrites on the next use.
    std::mutex mutex;
    FT_Library library = nullptr;
    struct LoadedFace {
        std::string file;
        FT_Face face = nullptr;
        bool bold = false;
        bool italic = false;
    };
    // A face id is an index into this vector. Entries are only appended, so ids already handed out
    // or cached stay valid.
    std::vector<LoadedFace> faces;
    std::map<std::pair<std::string, int>, int> faceByFile;
    std::map<FaceRequest, int> faceByRequest;
    std::unordered_map<GlyphKey, GlyphImage, GlyphKeyHash> glyphs;
    std::uint64_t rasterised = 0;

    // Finds an installed font for a family through fontconfig; -1 when nothing loads.
    int matchFace(const FaceRequest& request)
    {
        // Failures are remembered as -1 too, so a family that cannot be loaded is searched for
        // only once.
        if (auto found = faceByRequest.find(request); found != faceByRequest.end())
            return found->second;
        int faceId = -1;
        FcPattern* pattern = FcPatternCreate();
        if (pattern) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            // Fontconfig needs both substitutions before matching. The match is the closest
            // installed font, which may belong to another family.
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(nullptr, pattern, &result);
            if (match) {
                FcChar8* file = nullptr;
                int index = 0;
                int weight = FC_WEIGHT_REGULAR;
                int slant = FC_SLANT_ROMAN;
                // Reads the weight and slant of the font actually found, not those requested, so
                // that resolve can tell which styles still have to be synthesised.
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(match, FC_SLANT, 0, &slant);
                // The file name belongs to the match pattern, so it has to be copied into a string
                // before the pattern is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                    faceId = loadFace(reinterpret_cast<const char*>(file), index,
                        weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        faceByRequest.emplace(request, faceId);
        return faceId;
    }

    int loadFace(const std::string& file, int index, bool bold, bool italic)
    {
        // Different requests can lead to the same file, and they then share one open face.
        const auto key = std::make_pair(file, index);
        if (auto found = faceByFile.find(key); found != faceByFile.end())
            return found->second;
        FT_Face face = nullptr;
        if (!library || FT_New_Face(library, file.c_str(), index, &face) != 0)
            return -1;
        // A face without a Unicode character map falls back to its first map.
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap(face, face->charmaps[0]);
        faces.push_back(LoadedFace { file, face, bold, italic });
        const int id = static_cast<int>(faces.size()) - 1;
        faceByFile.emplace(key, id);
        return id;
    }

    bool setSize(const ResolvedFont& font)
    {
        if (font.faceId < 0 || font.faceId >= static_cast<int>(faces.size()))
            return false;
        // A width of 0 means the same as the height. The size is state of the shared face, so it
        // must be set again before each read of metrics or glyphs.
        return FT_Set_Pixel_Sizes(faces[font.faceId].face, 0, static_cast<FT_UInt>(font.emPixels)) == 0;
    }

    GlyphImage rasterise(const ResolvedFont& font, char32_t character)
    {
        GlyphImage image;
        // Control characters (tabs, stray line ends) take no room and show no missing-glyph box.
        if (character < 0x20 || !setSize(font))
            return image;
        FT_Face face = faces[font.faceId].face;
        // A character the face lacks gives index 0, which draws the face's missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(face, character);
        const FT_Int32 loadFlags = font.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | loadFlags) != 0)
            return image;
        FT_GlyphSlot slot = face->glyph;
        // Both adjustments work on the outline, so they must come before rendering. Emboldening
        // also widens the advance, which is why that is read afterwards.
        if (font.synthesiseItalic)
            FT_GlyphSlot_Oblique(slot);
        if (font.synthesiseBold)
            FT_GlyphSlot_Embolden(slot);
        // The advance is in 1/64 pixel and is rounded to the nearest pixel: 480 (7.5 pixels) gives
        // (480 + 32) >> 6 = 8.
        image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // If rendering fails, the image keeps its advance but has no coverage, so the following
        // text still lands in place.
        if (FT_Render_Glyph(slot, font.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return image;
        ++rasterised;
        const FT_Bitmap& bitmap = slot->bitmap;
        image.left = slot->bitmap_left;
        image.top = slot->bitmap_top;
        image.width = static_cast<int>(bitmap.width);
        image.rows = static_cast<int>(bitmap.rows);
        image.coverage.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.rows));
        for (int y = 0; y < image.rows; ++y) {
            // FreeType's rows are pitch bytes apart and may be padded, while the coverage rows are
            // packed at exactly the glyph's width.
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            std::uint8_t* target = image.coverage.data() + static_cast<std::ptrdiff_t>(y) * image.width;
            for (int x = 0; x < image.width; ++x) {
                // Monochrome rows hold eight pixels a byte, highest bit first: x = 10 tests byte 1
                // with mask 0x80 >> 2 = 0x20.
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    target[x] = source[x];
            }
        }
        return image;
    }
};

FontEngine& FontEngine::instance()
{
    static FontEngine engine;
    return engine;
}

FontEngine::FontEngine()
    : state_(std::make_unique<State>())
{
    FcInit();
    // With a null library loadFace returns -1, so resolve reports no font.
    if (FT_Init_FreeType(&state_->library) != 0)
        state_->library = nullptr;
}

FontEngine::~FontEngine()
{
    // Faces must be released before the library that owns them.
    for (auto& loaded : state_->faces)
        FT_Done_Face(loaded.face);
    if (state_->library)
        FT_Done_FreeType(state_->library);
    // Releases fontconfig's caches, so leak checks at exit see only our own objects.
    FcFini();
}

std::optional<ResolvedFont> FontEngine::resolve(const FontDescription& description)
{
    std::lock_guard lock(state_->mutex);
    const std::string face = lowerAscii(kernel::toUtf8(description.face));
    // Lower case serves only the alias lookup; fontconfig gets the name as the caller spelled it.
    FaceRequest request { face.empty() ? std::string("DejaVu Sans") : kernel::toUtf8(description.face),
        description.weight >= kBoldWeight, description.italic };
    for (const auto& alias : kFaceAliases) {
        if (alias.face == face) {
            request.family = std::string(alias.family);
            request.bold = request.bold || alias.alwaysBold;
        }
    }
    // The generic fallback keeps the requested bold and italic.
    int faceId = state_->matchFace(request);
    if (faceId < 0)
        faceId = state_->matchFace(FaceRequest { "sans-serif", request.bold, request.italic });
    if (faceId < 0)
        return std::nullopt;

    ResolvedFont resolved;
    resolved.faceId = faceId;
    const auto& loaded = state_->faces[faceId];
    // A style is synthesised only when it was asked for and the matched face lacks it, so a face
    // that is already bold is not thickened twice.
    resolved.synthesiseBold = request.bold && !loaded.bold;
    resolved.synthesiseItalic = request.italic && !loaded.italic;
    resolved.monochrome = description.quality == FontQuality::NonAntialiased;
    if (description.height < 0) {
        resolved.emPixels = -description.height;
    } else if (description.height > 0) {
        // A positive height is the whole cell, ascent plus descent.
        const FT_Face ftFace = loaded.face;
        // FreeType's descender is normally negative, so subtracting it adds the depth. With
        // ascender 1900, descender -500 and 2000 units per em, a cell of 18 pixels gives 18 * 2000
        // / 2400 = 15.
        const int cellUnits = ftFace->ascender - ftFace->descender;
        resolved.emPixels = cellUnits > 0 ? static_cast<int>(std::lround(
                                static_cast<double>(description.height) * ftFace->units_per_EM / cellUnits))
                                          : description.height;
    } else {
        resolved.emPixels = kDefaultEmPixels;
    }
    // Keeps the size positive for the unsigned cast in setSize and bounds the memory a glyph can
    // take.
    resolved.emPixels = std::clamp(resolved.emPixels, 1, 2048);
    return resolved;
}

LineMetrics FontEngine::metrics(const ResolvedFont& font)
{
    std::lock_guard lock(state_->mutex);
    if (!state_->setSize(font))
        return LineMetrics {};
    const FT_Size_Metrics& m = state_->faces[font.faceId].face->size->metrics;
    // Both values are rounded up from 1/64 pixel so that no partly covered row is lost: 717 gives
    // (717 + 63) >> 6 = 12.
    return LineMetrics { static_cast<int>((m.ascender + 63) >> 6),
        static_cast<int>((-m.descender + 63) >> 6) };
}

const GlyphImage& FontEngine::glyph(const ResolvedFont& font, char32_t character)
{
    std::lock_guard lock(state_->mutex);
    const GlyphKey key { font.faceId, font.emPixels, glyphFlags(font), character };
    if (auto found = state_->glyphs.find(key); found != state_->glyphs.end())
        return found->second;
    // Empty images are cached as well, so control characters and failed glyphs are not tried
    // again. Entries are not erased, and an unordered_map keeps references valid when it rehashes.
    return state_->glyphs.emplace(key, state_->rasterise(font, character)).first->second;
}

std::string FontEngine::faceFile(int faceId)
{
    std::lock_guard lock(state_->mutex);
    if (faceId < 0 || faceId >= static_cast<int>(state_->faces.size()))
        return {};
    return state_->faces[faceId].file;
}

std::uint64_t FontEngine::rasterisedGlyphs()
{
    std::lock_guard lock(state_->mutex);
    return state_->rasterised;
}

} // namespace kv::gfx
