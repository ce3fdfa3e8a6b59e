/*
 * Checks saving and loading PNG files and shrinking images whose pixels are packed RGBA bytes, row
 * after row. The file tests write the output of gradient() or a deliberately wrong size, and the
 * scaling tests compare hand-computed averages and the smallest possible result.
 */
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace eng::gfx {
namespace {

Image gradient(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Four different slopes make swapped channels or axes show up. At 7 by 5 the largest
            // values are 60, 80, 10 and 42, so no cast wraps and the alpha stays below 255.
            image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20),
                                                 static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x * 7)});
        }
    }
    return image;
}

TEST(RenderImage, PngRoundTripsWithAlphaMadeOpaque)
{
    const Image source = gradient(7, 5);
    const std::string path = ::testing::TempDir() + "render_round_trip.png";
    ASSERT_TRUE(savePng(path, source.rgba, source.width, source.height));
    const std::optional<Image> loaded = loadImage(path);
    std::remove(path.c_str());
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->width, 7);
    ASSERT_EQ(loaded->height, 5);
    ASSERT_EQ(loaded->rgba.size(), source.rgba.size());
    for (std::size_t i = 0; i < source.rgba.size(); ++i) {
        // Every fourth byte is alpha, which comes back as 255 whatever was stored.
        EXPECT_EQ(loaded->rgba[i], i % 4 == 3 ? 255 : source.rgba[i]) << "byte " << i;
    }
}

TEST(RenderImage, SavingRefusesMissingPixelsAndUnwritablePaths)
{
    const Image source = gradient(4, 4);
    // The 4 by 4 source holds 64 bytes, while 5 by 4 pixels need 80.
    EXPECT_FALSE(savePng(::testing::TempDir() + "short.png", source.rgba, 5, 4));
    EXPECT_FALSE(savePng(::testing::TempDir() + "empty.png", {}, 0, 0));
    EXPECT_FALSE(savePng("/nonexistent/folder/x.png", source.rgba, 4, 4));
    // A full disk: the bytes cannot be written.
    EXPECT_FALSE(savePng("/dev/full", source.rgba, 4, 4));
    EXPECT_FALSE(loadImage("/nonexistent/folder/x.png").has_value());
}

TEST(RenderImage, DownscaleAveragesBlocks)
{
    Image image;
    image.width = 4;
    image.height = 2;
    // Left 2x2 block black and white halves, right block all 200.
    image.rgba = {0, 0, 0, 255, 255, 255, 255, 255, 200, 200, 200, 200, 200, 200, 200, 200,
                  0, 0, 0, 255, 255, 255, 255, 255, 200, 200, 200, 200, 200, 200, 200, 200};
    const Image half = downscale(image, 0.5f);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    // The mean of 0, 255, 0 and 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(half.rgba[0], 128);
    EXPECT_EQ(half.rgba[3], 255);
    EXPECT_EQ(half.rgba[4], 200);
}

TEST(RenderImage, DownscaleKeepsAtLeastOnePixel)
{
    // 3 * 0.01 and 2 * 0.01 both round to zero pixels, so the size has to be held at one.
    const Image tiny = downscale(gradient(3, 2), 0.01f);
    EXPECT_EQ(tiny.width, 1);
    EXPECT_EQ(tiny.height, 1);
    EXPECT_EQ(tiny.rgba.size(), 4u);
    const Image same = downscale(gradient(3, 2), 1.0f);
    EXPECT_EQ(same.rgba, gradient(3, 2).rgba);
    EXPECT_TRUE(downscale(Image{}, 0.5f).rgba.empty());
}

} // namespace
} // namespace eng::gfx
