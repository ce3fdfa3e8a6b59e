/*
 * Checks text measuring, glyph atlas baking and text layout on real font faces, comparing numbers
 * and geometry with tolerances instead of stored images. A regular and a bold face are loaded once
 * per suite and shared through static pointers, while each test has its own layout object. Layout
 * tests run text through place(), reduce the glyphs to one rectangle with bounds() and compare
 * that with the box or the font's metrics. The line count is read from the layout object
 * afterwards, so it must be taken before the next place().
 */
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <set>

namespace eng::gfx {
namespace {

class FontText : public ::testing::Test {
protected:
    // Runs once for the plain FontText tests and once more for the TextAlignment suite derived
    // from it, so the pointers are assigned afresh each time.
    static void SetUpTestSuite()
    {
        std::string error;
        // release() hands ownership to the raw pointer, which TearDownTestSuite must then delete;
        // deleting null after a failed load does nothing.
        regular_ = Font::load(defaultRendererSettings().regularFont, error).release();
        bold_ = Font::load(defaultRendererSettings().boldFont, error).release();
        ASSERT_NE(regular_, nullptr) << error;
        ASSERT_NE(bold_, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete regular_;
        delete bold_;
    }

    // Starts inside out so that the first glyph replaces all four sides. With no glyphs it stays
    // that way, left greater than right.
    struct Ink {
        float left = 1e9f;
        float top = 1e9f;
        float right = -1e9f;
        float bottom = -1e9f;
    };
    static Ink bounds(const std::vector<PlacedGlyph>& glyphs)
    {
        Ink ink;
        for (const PlacedGlyph& g : glyphs) {
            ink.left = std::min(ink.left, g.x0);
            ink.top = std::min(ink.top, g.y0);
            ink.right = std::max(ink.right, g.x1);
            ink.bottom = std::max(ink.bottom, g.y1);
        }
        return ink;
    }
    std::vector<PlacedGlyph> place(std::string_view text, float size, const TextBox& box)
    {
        std::vector<PlacedGlyph> glyphs;
        // The cast drops any fraction when choosing the atlas, while layout still receives the
        // size as given.
        layout_.layout(*regular_, regular_->atlas(static_cast<int>(size)), text, size, box, glyphs);
        return glyphs;
    }

    static Font* regular_;
    static Font* bold_;
    TextLayout layout_;
};

Font* FontText::regular_ = nullptr;
Font* FontText::bold_ = nullptr;

TEST_F(FontText, MeasureAddsUpAdvancesAndScalesWithSize)
{
    EXPECT_EQ(regular_->measure("", 24.0f), 0.0f);
    const float hello = regular_->measure("Hello", 24.0f);
    // Five letters between 48 and 96 pixels wide means an average advance of 0.4 to 0.8 of the
    // text size, loose enough not to depend on one particular face.
    EXPECT_GT(hello, 24.0f * 2.0f);
    EXPECT_LT(hello, 24.0f * 4.0f);
    EXPECT_GT(regular_->measure("Hello world", 24.0f), hello);
    EXPECT_NEAR(regular_->measure("Hello", 48.0f), hello * 2.0f, 1e-3f);
    EXPECT_GT(bold_->measure("Hello", 24.0f), hello);
}

TEST_F(FontText, MeasureTakesTheWidestLine)
{
    const float longLine = regular_->measure("a longer line", 20.0f);
    // The widest line is in the middle, so a result taken from the first line, the last line or
    // the sum of the lines would fail.
    EXPECT_FLOAT_EQ(regular_->measure("short\na longer line\nmid line", 20.0f), longLine);
}

TEST_F(FontText, UnknownCharactersAndBadUtf8ReadAsQuestionMarks)
{
    const float question = regular_->measure("?", 30.0f);
    // Three bytes form one character, so the width must be that of one question mark and not of
    // three.
    EXPECT_FLOAT_EQ(regular_->measure("\xE4\xB8\xAD", 30.0f), question); // a CJK character the face lacks
    EXPECT_FLOAT_EQ(regular_->measure("\xC3", 30.0f), question);         // a sequence cut short
    // Latin-1 and the symbol ranges are real glyphs.
    EXPECT_NE(regular_->measure("\xC3\xA9", 30.0f), question); // é
    // Glyphs are told apart by width alone here, so these two checks need characters whose advance
    // differs from the question mark's.
    EXPECT_NE(regular_->measure("\xE2\x98\x85", 30.0f), question); // ★
}

TEST_F(FontText, LoadingAMissingFontSaysWhichFile)
{
    std::string error;
    EXPECT_EQ(Font::load("/nonexistent/Font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/Font.ttf"), std::string::npos);
    EXPECT_EQ(Font::load("/etc/hostname", error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(FontText, AtlasHoldsEveryGlyphAtItsSize)
{
    const GlyphAtlas& atlas = regular_->atlas(32);
    EXPECT_EQ(&atlas, &regular_->atlas(32)) << "baked once";
    EXPECT_EQ(atlas.pixelSize, 32);
    // One byte per pixel. Widening both factors before multiplying keeps the product out of int
    // range limits.
    ASSERT_EQ(atlas.pixels.size(), static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height));
    std::vector<int> slots;
    regular_->slots("W", slots);
    const BakedGlyph& w = atlas.glyphs[static_cast<std::size_t>(slots[0])];
    // Glyph y runs downwards from a baseline at 0, so the top of a capital is negative: about 0.8
    // of the ascent, give or take 4.8 pixels at this size.
    EXPECT_NEAR(w.y0, -regular_->ascent(32.0f) * 0.8f, 32.0f * 0.15f) << "a capital stands on the baseline";
    EXPECT_NEAR(w.y1, 0.0f, 1.0f);
    EXPECT_GT(w.u1, w.u0);
    // Counts pixels more than half covered, which a blank or barely drawn atlas could not supply.
    const auto inked = std::count_if(atlas.pixels.begin(), atlas.pixels.end(), [](std::uint8_t p) { return p > 128; });
    EXPECT_GT(inked, 1000);
}

TEST_F(FontText, SmallSizesBakeExactlyAndAnimatedLargeSizesShareAtlases)
{
    for (int px = 4; px <= 32; ++px) {
        EXPECT_EQ(Font::atlasSizeFor(static_cast<float>(px)), px);
    }
    std::set<int> sizes;
    // A step of 0.25 is exact in binary, so the loop does reach 120 and asks for 321 sizes, which
    // must fall into at most 14 atlases.
    for (float size = 40.0f; size <= 120.0f; size += 0.25f) {
        const int baked = Font::atlasSizeFor(size);
        EXPECT_NEAR(static_cast<float>(baked), size, 4.5f);
        sizes.insert(baked);
    }
    EXPECT_LE(sizes.size(), 14u);
    EXPECT_EQ(Font::atlasSizeFor(1000.0f), Font::atlasSizeFor(400.0f)) << "huge text scales one atlas up";
}

struct Alignment {
    HAlign horizontal;
    VAlign vertical;
    const char* name;
};

// Lets GoogleTest print a parameter by name instead of as raw bytes. It is found by argument
// lookup, so it must stay in the namespace of Alignment.
std::ostream& operator<<(std::ostream& out, const Alignment& c) { return out << c.name; }


class TextAlignment : public FontText, public ::testing::WithParamInterface<Alignment> {};

TEST_P(TextAlignment, PlacesTheInkInThatPartOfTheRect)
{
    const Alignment& a = GetParam();
    TextBox box;
    // The rect is x, y, width and height: it ends at 500 across and 250 down, with its centre at
    // 300 and 150, the numbers used below.
    box.rect = {100.0f, 50.0f, 400.0f, 200.0f};
    box.horizontal = a.horizontal;
    box.vertical = a.vertical;
    const Ink ink = bounds(place("Ready", 32.0f, box));
    const float width = regular_->measure("Ready", 32.0f);
    const float expectedLeft = a.horizontal == HAlign::Left     ? 100.0f
                               : a.horizontal == HAlign::Centre ? 300.0f - width / 2.0f
                                                                : 500.0f - width;
    // Ink does not fill the advance width exactly, because glyphs have bearings at their sides,
    // hence the four pixels of slack.
    EXPECT_NEAR(ink.left, expectedLeft, 4.0f);
    EXPECT_NEAR(ink.right, expectedLeft + width, 4.0f);
    const float lineTop = a.vertical == VAlign::Top      ? 50.0f
                          : a.vertical == VAlign::Middle ? 150.0f - (regular_->ascent(32.0f) + regular_->descent(32.0f)) / 2.0f
                                                         : 250.0f - regular_->ascent(32.0f) - regular_->descent(32.0f);
    // The ink need only lie inside the line's ascent plus descent, since the letters need not
    // touch either limit. Descent counts as a positive height.
    EXPECT_GE(ink.top, lineTop - 1.0f);
    EXPECT_LE(ink.bottom, lineTop + regular_->ascent(32.0f) + regular_->descent(32.0f) + 1.0f);
}

// The last argument turns each name into part of the test's name, so names must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rect, TextAlignment,
    ::testing::Values(Alignment{HAlign::Left, VAlign::Top, "LeftTop"}, Alignment{HAlign::Centre, VAlign::Middle, "CentreMiddle"},
                      Alignment{HAlign::Right, VAlign::Bottom, "RightBottom"}, Alignment{HAlign::Left, VAlign::Bottom, "LeftBottom"},
                      Alignment{HAlign::Right, VAlign::Top, "RightTop"}),
    [](const ::testing::TestParamInfo<Alignment>& p) { return std::string(p.param.name); });

TEST_F(FontText, WrapBreaksAtSpacesToFitTheWidth)
{
    TextBox box;
    box.rect = {0.0f, 0.0f, 120.0f, 400.0f};
    box.wrap = true;
    const std::string text = "tap to jump over the gaps";
    const Ink wrapped = bounds(place(text, 20.0f, box));
    EXPECT_GE(layout_.lineCount(), 3);
    EXPECT_LE(wrapped.right, 120.0f + 1.0f);
    // Three or more lines span two line heights from first to last, plus the height of the letters
    // themselves.
    EXPECT_GT(wrapped.bottom - wrapped.top, regular_->lineHeight(20.0f) * 2.0f);

    box.wrap = false;
    const Ink single = bounds(place(text, 20.0f, box));
    EXPECT_EQ(layout_.lineCount(), 1);
    // Without wrapping the line runs on past the 120 pixel rect.
    EXPECT_GT(single.right, 120.0f);
}

TEST_F(FontText, AWordLongerThanTheLineIsCutWhereItOverflows)
{
    TextBox box;
    box.rect = {0.0f, 0.0f, 60.0f, 400.0f};
    box.wrap = true;
    // The word has no space to break at, so the cuts must fall between letters.
    const Ink ink = bounds(place("abcdefghijklmnop", 20.0f, box));
    EXPECT_GE(layout_.lineCount(), 3);
    EXPECT_LE(ink.right, 60.0f + 1.0f);
}

TEST_F(FontText, LineBreaksStackLinesOneLineHeightApart)
{
    TextBox box;
    box.rect = {0.0f, 0.0f, 300.0f, 300.0f};
    const Ink one = bounds(place("Hy", 24.0f, box));
    const Ink three = bounds(place("Hy\nHy\nHy", 24.0f, box));
    EXPECT_EQ(layout_.lineCount(), 3);
    // Both texts end in the same "Hy", so their bottoms differ by the two added line heights
    // alone.
    EXPECT_NEAR(three.bottom - one.bottom, 2.0f * regular_->lineHeight(24.0f), 1.0f);
    EXPECT_NEAR(three.right, one.right, 0.01f);
}

TEST_F(FontText, ScreenTextSitsOnWholePixels)
{
    TextBox box;
    // The origin is fractional on purpose: glyphs placed from 10.3 and 20.6 without rounding would
    // miss whole pixels.
    box.rect = {10.3f, 20.6f, 300.0f, 60.0f};
    for (const PlacedGlyph& g : place("Level 7", 48.0f, box)) {
        EXPECT_FLOAT_EQ(g.x0, std::round(g.x0));
        EXPECT_FLOAT_EQ(g.y0, std::round(g.y0));
    }
}

} // namespace
} // namespace eng::gfx
