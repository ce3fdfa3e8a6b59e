#pragma once
#include "engine/scene/FieldTraits.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/Graphic.h"

namespace eng {

struct SpriteTag {};
// An interface picture by name.
using SpriteRef = AssetRef<SpriteTag>;

// A picture (or a plain colour with no sprite) filling its rectangle, shown in part by `fillAmount`:
// Horizontal shows the left part, Radial a sector growing clockwise from the top.
class Image : public Graphic {
public:
    enum class FillMethod { Horizontal, Radial };

    static void reflect(TypeBuilder<Image>& t);

    SpriteRef sprite;
    // 0 ... 1; kept there by setFillAmount and when the scene loads.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;

    // Clamps to 0 ... 1; not a number gives 0.
    void setFillAmount(float amount);
    void setSprite(const SpriteRef& s) { sprite = s; }

    void awake() override { setFillAmount(fillAmount); }
};

template <>
struct EnumNames<Image::FillMethod> {
    static constexpr bool known = true;
    static const std::vector<std::pair<Image::FillMethod, const char*>>& list();
};

} // namespace eng
