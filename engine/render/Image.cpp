/*
 * Saves and loads RGBA8 pictures and shrinks them by averaging. Pixels are packed without padding,
 * four bytes each and row after row, and the size checks, strides and offsets here rest on that.
 * The two defines place stb's function bodies in this source file, so no other one in the program
 * may set them, or the linker would find duplicates.
 */
#include "engine/render/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace eng::gfx {

// Returns false for an empty or negative size and for too few bytes; surplus bytes are ignored.
bool savePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height)
{
    // Negative sizes become 0 before the cast, which would otherwise turn them into huge counts.
    const std::size_t count = static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
    if (count == 0 || rgba.size() < count * 4) {
        return false;
    }
    std::vector<std::uint8_t> opaque(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(count * 4));
    // Alpha is overwritten in a copy, so the file is fully opaque and the caller's pixels stay as
    // they are.
    for (std::size_t i = 3; i < opaque.size(); i += 4) {
        opaque[i] = 255;
    }
    // Encoded in memory, so that a failed write or close (a full disk) is seen.
    std::vector<char> png;
    // stb may deliver the file in several pieces, so each is added at the end.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<const char*>(data);
        static_cast<std::vector<char>*>(context)->insert(static_cast<std::vector<char>*>(context)->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, opaque.data(), width * 4) == 0) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes the last bytes, so it has to come before fail() is asked; the destructor
    // would hide an error.
    out.close();
    return !out.fail();
}

std::optional<Image> loadImage(const std::string& path)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb convert to RGBA whatever the file holds, so the buffer size below uses
    // 4 and not `channels`.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) {
        return std::nullopt;
    }
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return image;
}

// Each output pixel is the average of a box of source pixels. Width 5 at scale 0.5 rounds to 3,
// and the boxes cover columns 0, 1 to 2 and 3 to 4, with no gap or overlap.
Image downscale(const Image& image, float scale)
{
    scale = std::clamp(scale, 0.0f, 1.0f);
    Image out;
    if (image.width <= 0 || image.height <= 0) {
        return out;
    }
    // At least one pixel remains: scale 0 gives a 1x1 picture holding the average of the whole
    // image.
    out.width = std::max(1, static_cast<int>(std::lround(static_cast<float>(image.width) * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(image.height) * scale)));
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = y * image.height / out.height;
        // Keeps the box at least one row high, so that the division by n below is never by zero.
        const int y1 = std::max(y0 + 1, (y + 1) * image.height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * image.width / out.width;
            const int x1 = std::max(x0 + 1, (x + 1) * image.width / out.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = image.rgba.data() + (static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x0)) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[c];
                    }
                }
            }
            const unsigned n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            std::uint8_t* dst = out.rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)) * 4;
            for (int c = 0; c < 4; ++c) {
                // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2,
                // where plain division gives 1.
                dst[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }
    return out;
}

} // namespace eng::gfx
