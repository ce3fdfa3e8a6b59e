#pragma once
#include "engine/scene/FieldTraits.h"

namespace eng {

struct AudioClipTag {};
// A sound clip by name. The AudioSystem knows each clip's length (from its clip list; other names
// are generated tones of the default length).
using AudioClipRef = AssetRef<AudioClipTag>;

} // namespace eng
