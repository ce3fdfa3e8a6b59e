#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace eng {

// Text in the world, centred on its object, reading along the object's +x and facing its -z (or
// always facing the camera).
class TextMesh : public Component {
public:
    static void reflect(TypeBuilder<TextMesh>& t);

    std::string text;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float characterSize = 0.5f;  // line height, world units
    bool bold = false;
    bool faceCamera = false;

    void setText(std::string value) { text = std::move(value); }
};

} // namespace eng
