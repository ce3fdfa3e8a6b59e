/*
 * Fills a feed with numbered entries cloned from a template. Enabling the component starts a
 * routine that sizes the feed's template object and then adds the entries one by one; AddFeedItem
 * can also be invoked by name.
 */
#include "game/behaviours/COFeed.h"

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>

namespace game {

void COFeed::reflect(eng::TypeBuilder<COFeed>& t)
{
    t.field("content", &COFeed::content)
        .field("feeditem", &COFeed::feeditem)
        .field("livefeedItemHeight", &COFeed::livefeedItemHeight)
        .field("photos", &COFeed::photos)
        .field("feedtemplate", &COFeed::feedtemplate)
        .field("numItems", &COFeed::numItems)
        .op("AddFeedItem", &COFeed::AddFeedItem);
}

void COFeed::onEnable() { startRoutine(CreateItems()); }

eng::Routine COFeed::CreateItems()
{
    engine().log().info("CreateItems");
    // Height follows the entry count: 5 entries of height 2 give a y scale of 10.
    feedtemplate->transform().setLocalScale(eng::Vec3(3.0f, livefeedItemHeight * static_cast<float>(numItems), 3.0f));
    for (int i = 0; i < numItems; ++i) {
        AddFeedItem(i);
    }
    // The wait follows the loop, so all entries are made without a frame between them.
    co_await eng::NextFrame{};
}

void COFeed::AddFeedItem(int i)
{
    engine().log().info("AddFeedItem");
    eng::Object* item = engine().instantiate(feeditem, eng::Vec3(0.0f), eng::identityQuat(), &content.require());
    if (!item) {
        engine().log().error("COFeed: the entry template is not set");
        return;
    }
    item->setName("feeditem " + std::to_string(i));
    // Entry 0 sits at the parent's origin and later ones step upwards in y: with height 2, entry 3
    // is at 6.
    item->setLocalPosition(eng::Vec3(0.0f, livefeedItemHeight * static_cast<float>(i), 0.0f));
    item->setLocalScale(eng::Vec3(1.0f));
    // Fewer photos than the cycle: the entries cycle through those there are; none: the template's.
    const size_t cycle = std::min(photos.size(), kPhotoCycle);
    eng::Object* image = item->findChild("newsimage");
    if (eng::Image* picture = image ? image->getComponent<eng::Image>() : nullptr; picture && cycle > 0) {
        // With a cycle of 3, entry 4 shows photo 1.
        picture->setSprite(photos[static_cast<size_t>(i) % cycle]);
    }
    eng::Object* text = item->findChild("newstext");
    if (eng::Text* label = text ? text->getComponent<eng::Text>() : nullptr) {
        label->text = "dummytext" + std::to_string(i);
    }
}

} // namespace game
