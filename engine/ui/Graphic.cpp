/*
 * Finds a graphic's rectangle by a component lookup at each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace eng {

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

} // namespace eng
