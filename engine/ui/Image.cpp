/*
 * Registers the image's scene fields, names its fill methods and keeps the fill within range.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace eng {

void Image::reflect(TypeBuilder<Image>& t)
{
    reflectGraphic(t);
    t.field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount).field("fillMethod", &Image::fillMethod);
}

// NaN is tested first because comparisons with it are false, so a clamp cannot be relied on to
// remove it.
void Image::setFillAmount(float amount) { fillAmount = std::isnan(amount) ? 0.0f : clamp01(amount); }

const std::vector<std::pair<Image::FillMethod, const char*>>& EnumNames<Image::FillMethod>::list()
{
    static const std::vector<std::pair<Image::FillMethod, const char*>> names = {
        {Image::FillMethod::Horizontal, "Horizontal"},
        {Image::FillMethod::Radial, "Radial"},
    };
    return names;
}

} // namespace eng
