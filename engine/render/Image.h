#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng::gfx {

// An RGBA8 picture, rows from top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Writes RGBA8 top-down pixels as a PNG with every pixel made opaque; false when it can't.
bool savePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);
// Reads a PNG (or JPEG, BMP, TGA) file as RGBA8; nothing when it can't.
std::optional<Image> loadImage(const std::string& path);
// A box-filtered copy at `scale` (0 < scale <= 1) of the size, at least one pixel each way.
Image downscale(const Image& image, float scale);

} // namespace eng::gfx
