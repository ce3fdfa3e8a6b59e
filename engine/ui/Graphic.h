#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Rect.h"

namespace eng {

class RectTransform;

// Something an interface draws in its RectTransform's rectangle (an Image, a Text). Only graphics
// with `raycastTarget` set catch the pointer.
class Graphic : public Component {
public:
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

protected:
    // Registers the fields every graphic has.
    template <class T>
    static void reflectGraphic(TypeBuilder<T>& t)
    {
        t.field("color", static_cast<Vec4 T::*>(&Graphic::color))
            .field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget));
    }
};

} // namespace eng
