#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"

#include <string_view>
#include <vector>

namespace eng::gfx {

// A glyph box in pixels (y down) with its atlas coordinates.
struct PlacedGlyph {
    float x0;
    float y0;
    float x1;
    float y1;
    float u0;
    float v0;
    float u1;
    float v1;
};

struct TextBox {
    ScreenRect rect;
    HAlign horizontal = HAlign::Left;
    VAlign vertical = VAlign::Top;
    bool wrap = false;       // break lines at spaces to fit rect.width
    bool snapToPixels = true; // keeps screen text crisp
};

// Breaks text into lines and places its glyphs; keeps its buffers between calls.
class TextLayout {
public:
    // Appends the glyphs of `text` at `size` (pixels per em) drawn from `atlas` of `font`.
    void layout(const Font& font, const GlyphAtlas& atlas, std::string_view text, float size, const TextBox& box,
                std::vector<PlacedGlyph>& out);
    // Number of lines of the last layout.
    int lineCount() const { return static_cast<int>(lines_.size()); }

private:
    struct Line {
        std::size_t begin;
        std::size_t end;
    };
    void breakLines(const Font& font, float size, float maxWidth, bool wrap);
    float lineWidth(const Font& font, const Line& line, float size) const;

    std::vector<int> slots_;
    std::vector<Line> lines_;
};

} // namespace eng::gfx
