/*
 * Loads a TrueType font, measures text and bakes glyph atlases with stb_truetype. kRanges fixes a
 * dense numbering of characters, the slots, which the metric tables, the packed glyphs and slots()
 * share, so they have to change together. Text passes through slots() before it is measured.
 * Metrics stay in font units and are scaled per call, while atlases are baked on first request and
 * cached by pixel size.
 */
#include "engine/render/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng::gfx {
namespace {

constexpr int kLargestAtlas = 160;

// Both ends are included, hence the + 1 wherever a range is counted.
struct CodepointRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Printable ASCII, Latin-1, dashes, quotes, bullet and ellipsis, euro, arrows, stars, heart and ticks.
constexpr CodepointRange kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x2013, 0x2026}, {0x20AC, 0x20AC}, {0x2190, 0x2193},
    {0x2605, 0x2606}, {0x2665, 0x2665}, {0x2713, 0x2717},
};

// Slots run on from range to range: 'A' (0x41) is 33, and 0xA0, the start of the second range, is
// 95. A character outside the ranges gives a negative value, which slots() replaces.
int slotOfCodepoint(std::uint32_t c)
{
    int base = 0;
    for (const CodepointRange& r : kRanges) {
        if (c >= r.first && c <= r.last) {
            return base + static_cast<int>(c - r.first);
        }
        base += static_cast<int>(r.last - r.first + 1);
    }
    return -2;
}

// The ranges above add up to 224.
int slotCount()
{
    int n = 0;
    for (const CodepointRange& r : kRanges) {
        n += static_cast<int>(r.last - r.first + 1);
    }
    return n;
}

// Decodes one UTF-8 sequence at `pos` and moves past it; malformed bytes read as U+FFFD.
std::uint32_t nextCodepoint(std::string_view s, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos++);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    std::uint32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07u;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // A bad byte is not consumed, so it is decoded on its own next: E2 41 reads as U+FFFD and
        // then 'A'. A sequence cut off by the end of the text stops here too.
        if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC builds 2, 130 and then 0x20AC, the euro
        // sign.
        c = (c << 6) | (byte(pos++) & 0x3Fu);
    }
    return c;
}

} // namespace

// Returns null with `error` set when the file can't be opened or stb_truetype rejects it.
std::unique_ptr<Font> Font::load(const std::string& path, std::string& error)
{
    std::unique_ptr<Font> font(new Font());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open font " + path;
        return nullptr;
    }
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        font->data_.insert(font->data_.end(), buffer, buffer + got);
    }
    std::fclose(file);

    // stbtt_InitFont keeps a pointer into data_ rather than a copy, so data_ must be complete by
    // now and must not be resized while info_ is in use.
    font->info_ = std::make_unique<stbtt_fontinfo>();
    const int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (offset < 0 || stbtt_InitFont(font->info_.get(), font->data_.data(), offset) == 0) {
        error = "not a TrueType font: " + path;
        return nullptr;
    }
    stbtt_GetFontVMetrics(font->info_.get(), &font->ascentUnits_, &font->descentUnits_, &font->lineGapUnits_);
    // The scale for a one-pixel em is one over the units per em, so its reciprocal gives those
    // units, for example 2048.
    font->unitsPerEm_ = 1.0f / stbtt_ScaleForMappingEmToPixels(font->info_.get(), 1.0f);

    const int count = slotCount();
    font->glyphIndex_.resize(static_cast<std::size_t>(count));
    font->advanceUnits_.resize(static_cast<std::size_t>(count));
    int slot = 0;
    for (const CodepointRange& r : kRanges) {
        for (std::uint32_t c = r.first; c <= r.last; ++c, ++slot) {
            // Index 0 means the font lacks the character; slots() checks for it.
            const int glyph = stbtt_FindGlyphIndex(font->info_.get(), static_cast<int>(c));
            int advance = 0;
            int bearing = 0;
            stbtt_GetGlyphHMetrics(font->info_.get(), glyph, &advance, &bearing);
            font->glyphIndex_[static_cast<std::size_t>(slot)] = glyph;
            font->advanceUnits_[static_cast<std::size_t>(slot)] = advance;
        }
    }
    // Has to be set before slots() is used, as it stands in for missing characters.
    font->question_ = slotOfCodepoint('?');
    return font;
}

// Defined where stbtt_fontinfo is a complete type, which deleting it requires.
Font::~Font() = default;

void Font::slots(std::string_view text, std::vector<int>& out) const
{
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::uint32_t c = nextCodepoint(text, pos);
        if (c == '\n') {
            out.push_back(kNewline);
            continue;
        }
        // Dropped so that "\r\n" counts as one line break.
        if (c == '\r') {
            continue;
        }
        const int slot = slotOfCodepoint(c);
        // The sign is tested first because a negative slot can't index glyphIndex_.
        out.push_back(slot >= 0 && glyphIndex_[static_cast<std::size_t>(slot)] != 0 ? slot : question_);
    }
}

// Takes a real slot, not kNewline, since it indexes the table directly. With 2048 units per em,
// 1024 units at size 24 make 12 pixels.
float Font::advance(int slot, float size) const
{
    return static_cast<float>(advanceUnits_[static_cast<std::size_t>(slot)]) * size / unitsPerEm_;
}

float Font::kerning(int left, int right, float size) const
{
    const int units = stbtt_GetGlyphKernAdvance(info_.get(), glyphIndex_[static_cast<std::size_t>(left)],
                                                glyphIndex_[static_cast<std::size_t>(right)]);
    return static_cast<float>(units) * size / unitsPerEm_;
}

float Font::ascent(float size) const { return static_cast<float>(ascentUnits_) * size / unitsPerEm_; }

// The font stores descent as a negative number below the baseline; callers get it as a positive
// distance.
float Font::descent(float size) const { return static_cast<float>(-descentUnits_) * size / unitsPerEm_; }

float Font::lineHeight(float size) const
{
    // Subtracting the negative descent adds it: 1900, -500 and a gap of 0 make 2400 units.
    return static_cast<float>(ascentUnits_ - descentUnits_ + lineGapUnits_) * size / unitsPerEm_;
}

// Width of the widest line. Overwrites scratch_ on each call to avoid a new allocation.
float Font::measure(std::string_view text, float size) const
{
    slots(text, scratch_);
    float widest = 0.0f;
    float width = 0.0f;
    int previous = kNewline;
    for (const int slot : scratch_) {
        if (slot == kNewline) {
            widest = std::max(widest, width);
            width = 0.0f;
        } else {
            // Kerning needs a neighbour on the same line, so the first character of a line has
            // none.
            if (previous != kNewline) {
                width += kerning(previous, slot, size);
            }
            width += advance(slot, size);
        }
        previous = slot;
    }
    // The last line has no newline after it to record its width, so it is compared here.
    return std::max(widest, width);
}

int Font::atlasSizeFor(float size)
{
    const int px = std::clamp(static_cast<int>(std::lround(size)), 4, kLargestAtlas);
    // Coarser steps at larger sizes keep the number of atlases down: 45 becomes 44 and 100 becomes
    // 104.
    const int step = px <= 32 ? 1 : px <= 64 ? 4 : 8;
    return std::min((px + step / 2) / step * step, kLargestAtlas);
}

const GlyphAtlas& Font::atlas(int pixelSize)
{
    pixelSize = std::clamp(pixelSize, 4, kLargestAtlas);
    auto found = atlases_.find(pixelSize);
    if (found != atlases_.end()) {
        return *found->second;
    }
    auto atlas = std::make_unique<GlyphAtlas>();
    atlas->pixelSize = pixelSize;
    // Small text gets two samples across each pixel so that glyphs sit between pixels too.
    const int oversample = pixelSize <= 40 ? 2 : 1;
    atlas->oversample = oversample;
    const float cell = static_cast<float>(pixelSize) * 1.25f + 4.0f;
    // Estimates the room needed. At 32 pixels a cell is 44 wide, which gives about 520,000 texels,
    // so side becomes 1024 and the first attempt is 1024 by 512.
    const float area = cell * cell * static_cast<float>(oversample) * static_cast<float>(slotCount()) * 0.6f;
    int side = 64;
    while (static_cast<float>(side) * static_cast<float>(side) < area) {
        side *= 2;
    }
    atlas->width = side;
    atlas->height = side / 2;
    // Each doubling is followed by a fresh bake, until the glyphs fit or the height limit is
    // reached.
    while (!bakeInto(*atlas, oversample) && atlas->height < 8192) {
        atlas->height *= 2;
    }
    return *atlases_.emplace(pixelSize, std::move(atlas)).first->second;
}

bool Font::bakeInto(GlyphAtlas& atlas, int oversample) const
{
    // Sizes the bitmap for this attempt and wipes what a failed one left.
    atlas.pixels.assign(static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height), 0);
    stbtt_pack_context pack;
    if (stbtt_PackBegin(&pack, atlas.pixels.data(), atlas.width, atlas.height, 0, 2, nullptr) == 0) {
        return false;
    }
    // Oversampling is horizontal only, which is why the area estimate counts it once.
    stbtt_PackSetOversampling(&pack, static_cast<unsigned>(oversample), 1);
    const int count = slotCount();
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(count));
    std::vector<stbtt_pack_range> ranges;
    int offset = 0;
    for (const CodepointRange& r : kRanges) {
        stbtt_pack_range range{};
        // STBTT_POINT_SIZE makes stb scale by the em instead of by ascent minus descent, matching
        // advance() and kerning().
        range.font_size = STBTT_POINT_SIZE(static_cast<float>(atlas.pixelSize));
        range.first_unicode_codepoint_in_range = static_cast<int>(r.first);
        range.num_chars = static_cast<int>(r.last - r.first + 1);
        // Ranges write one after another into `packed`, so its index equals the slot.
        range.chardata_for_range = packed.data() + offset;
        offset += range.num_chars;
        ranges.push_back(range);
    }
    const int ok = stbtt_PackFontRanges(&pack, data_.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    stbtt_PackEnd(&pack);
    atlas.glyphs.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The pen restarts at zero for each glyph, so the corners are offsets from its origin on
        // the baseline. The final 0 turns off snapping to whole pixels.
        float x = 0.0f;
        float y = 0.0f;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), atlas.width, atlas.height, i, &x, &y, &q, 0);
        atlas.glyphs[static_cast<std::size_t>(i)] = {q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1};
    }
    return ok != 0;
}

} // namespace eng::gfx
