#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stbtt_fontinfo;

namespace eng::gfx {

// Where a glyph of an atlas sits: its box relative to the pen on the baseline (pixels, y down)
// and its texture coordinates.
struct BakedGlyph {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

// Coverage of every glyph of a font at one pixel size, one byte a pixel.
struct GlyphAtlas {
    int pixelSize = 0;
    int oversample = 1; // samples across each pixel
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<BakedGlyph> glyphs; // by glyph slot
};

// A TrueType face with the characters the game writes: Latin-1 and common symbols. Sizes are
// pixels per em.
class Font {
public:
    // Slot of a line break in the output of slots().
    static constexpr int kNewline = -1;
    static constexpr int kSpace = 0;

    static std::unique_ptr<Font> load(const std::string& path, std::string& error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Glyph slots of UTF-8 text; characters the face lacks become '?'.
    void slots(std::string_view text, std::vector<int>& out) const;
    // Pen advance of a slot, and the kerning to add between two, in pixels at `size`.
    float advance(int slot, float size) const;
    float kerning(int left, int right, float size) const;
    float ascent(float size) const;
    float descent(float size) const; // positive, below the baseline
    float lineHeight(float size) const;
    // Width of the widest line of UTF-8 text.
    float measure(std::string_view text, float size) const;
    // The atlas for a pixel size, baked the first time it is asked for.
    const GlyphAtlas& atlas(int pixelSize);
    // The atlas size that serves a font size: exact up to 32 pixels, then in steps of 4 and of 8
    // above 64, so that animated sizes share atlases.
    static int atlasSizeFor(float size);

private:
    Font() = default;
    bool bakeInto(GlyphAtlas& atlas, int oversample) const;

    std::vector<std::uint8_t> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    std::vector<int> glyphIndex_;  // by slot
    std::vector<int> advanceUnits_; // by slot
    int question_ = 0;              // slot of '?'
    float unitsPerEm_ = 1.0f;
    int ascentUnits_ = 0;
    int descentUnits_ = 0;
    int lineGapUnits_ = 0;
    std::map<int, std::unique_ptr<GlyphAtlas>> atlases_;
    mutable std::vector<int> scratch_;
};

} // namespace eng::gfx
