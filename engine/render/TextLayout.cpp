/*
 * Turns text into glyph slots, splits them into lines and appends one textured box per visible
 * glyph. Lines are index ranges into the shared slot buffer, so the slots must be filled before
 * lines are broken or measured, and both stay valid only until the next layout.
 */
#include "engine/render/TextLayout.h"

#include <cmath>

namespace eng::gfx {

void TextLayout::layout(const Font& font, const GlyphAtlas& atlas, std::string_view text, float size,
                        const TextBox& box, std::vector<PlacedGlyph>& out)
{
    font.slots(text, slots_);
    breakLines(font, size, box.rect.width, box.wrap);
    const float lineHeight = font.lineHeight(size);
    const float ascent = font.ascent(size);
    // The last line counts only its ascent and descent. With three lines, a line height of 20,
    // ascent 15 and descent 4, the block is 2 * 20 + 19 = 59 high. There is at least one line even
    // for empty text, so the subtraction cannot wrap.
    const float blockHeight = static_cast<float>(lines_.size() - 1) * lineHeight + ascent + font.descent(size);
    float top = box.rect.y;
    if (box.vertical == VAlign::Middle) {
        top += (box.rect.height - blockHeight) * 0.5f;
    } else if (box.vertical == VAlign::Bottom) {
        top += box.rect.height - blockHeight;
    }
    const float k = size / static_cast<float>(atlas.pixelSize);
    // Glyphs snap one by one only when an atlas texel covers one screen pixel; at other scales
    // whole pixels would not line up with texels.
    const bool snapGlyphs = box.snapToPixels && atlas.oversample == 1 && std::abs(k - 1.0f) < 1e-3f;
    float baseline = top + ascent;
    for (const Line& line : lines_) {
        const float width = lineWidth(font, line, size);
        float pen = box.rect.x;
        if (box.horizontal == HAlign::Centre) {
            pen += (box.rect.width - width) * 0.5f;
        } else if (box.horizontal == HAlign::Right) {
            pen += box.rect.width - width;
        }
        const float y = box.snapToPixels ? std::round(baseline) : baseline;
        if (box.snapToPixels) {
            pen = std::round(pen);
        }
        // Newline stands for no previous glyph, as lines hold no newline slots, so the first glyph
        // gets no kerning.
        int previous = Font::kNewline;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const int slot = slots_[i];
            if (previous != Font::kNewline) {
                pen += font.kerning(previous, slot, size);
            }
            const BakedGlyph& g = atlas.glyphs[static_cast<std::size_t>(slot)];
            if (g.x1 > g.x0) {
                // Puts the box's left edge on a whole pixel: pen 10.3 with x0 1.5 gives x 10.5 and
                // an edge at 12. The pen itself stays unrounded, so errors don't add up along the
                // line.
                const float x = snapGlyphs ? std::round(pen + g.x0) - g.x0 : pen;
                out.push_back({x + g.x0 * k, y + g.y0 * k, x + g.x1 * k, y + g.y1 * k, g.u0, g.v0, g.u1, g.v1});
            }
            pen += font.advance(slot, size);
            previous = slot;
        }
        baseline += lineHeight;
    }
}

void TextLayout::breakLines(const Font& font, float size, float maxWidth, bool wrap)
{
    lines_.clear();
    const std::size_t n = slots_.size();
    std::size_t begin = 0;
    // Running up to n inclusive gives empty text one empty line, and a trailing newline one more.
    while (begin <= n) {
        std::size_t hardEnd = begin;
        while (hardEnd < n && slots_[hardEnd] != Font::kNewline) {
            ++hardEnd;
        }
        std::size_t lineBegin = begin;
        // Each pass cuts one line off the front of the paragraph, until the rest fits.
        while (wrap && maxWidth > 0.0f) {
            float width = 0.0f;
            std::size_t breakAt = hardEnd;
            std::size_t i = lineBegin;
            int previous = Font::kNewline;
            for (; i < hardEnd; ++i) {
                const int slot = slots_[i];
                const float w = font.advance(slot, size) + (previous != Font::kNewline ? font.kerning(previous, slot, size) : 0.0f);
                if (slot == Font::kSpace) {
                    breakAt = i;
                }
                // The first glyph is accepted even if it is wider than the box; otherwise the loop
                // would never advance.
                if (width + w > maxWidth && i > lineBegin) {
                    break;
                }
                width += w;
                previous = slot;
            }
            if (i >= hardEnd) {
                break;
            }
            // Breaks at the last space, which is dropped, or inside the word if there is none.
            // With advances of 1 and a width of 3, "ab cd" overflows at "d" and becomes "ab" and
            // "cd".
            if (breakAt < hardEnd && breakAt > lineBegin) {
                lines_.push_back({lineBegin, breakAt});
                lineBegin = breakAt + 1;
            } else {
                lines_.push_back({lineBegin, i});
                lineBegin = i;
            }
        }
        lines_.push_back({lineBegin, hardEnd});
        begin = hardEnd + 1;
    }
}

// Must add up kerning and advances just as the pen does in layout, or centred and right-aligned
// lines would shift.
float TextLayout::lineWidth(const Font& font, const Line& line, float size) const
{
    float width = 0.0f;
    int previous = Font::kNewline;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        const int slot = slots_[i];
        if (previous != Font::kNewline) {
            width += font.kerning(previous, slot, size);
        }
        width += font.advance(slot, size);
        previous = slot;
    }
    return width;
}

} // namespace eng::gfx
