#pragma once
#include "engine/core/Value.h"

namespace eng {

// An interface component that takes pointer events of some kinds (see UiSystem for the routing).
class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    virtual bool receivesPointer(PointerEventData::Kind kind) const = 0;
    virtual void onPointer(const PointerEventData& event) = 0;
};

} // namespace eng
