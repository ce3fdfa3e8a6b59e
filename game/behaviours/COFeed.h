#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"

#include <vector>

namespace game {

// A demo news feed: when enabled it fills `content` with `numItems` copies of the entry template,
// one `livefeedItemHeight` apart, each with a photo (cycling through `photos`, ten at most) and a
// dummy text.
class COFeed : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<COFeed>& t);

    // Photos an entry cycles through.
    static constexpr size_t kPhotoCycle = 10;

    eng::Ref<eng::Object> content;
    eng::Prefab feeditem;
    float livefeedItemHeight = 0.0f;
    std::vector<eng::SpriteRef> photos;
    eng::Ref<eng::Image> feedtemplate;
    int numItems = 0;

    void onEnable() override;

    void AddFeedItem(int i);

private:
    eng::Routine CreateItems();
};

} // namespace game
