/*
 * Watches at the end of each frame for a store that cannot save, then builds a full-screen canvas
 * with a label and takes it down after a set time. `shown_` is not cleared again, so one instance
 * gives the notice at most once.
 */
#include "engine/ui/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <limits>

namespace eng {

void SaveNotice::endFrame(Engine& engine)
{
    const double now = engine.clock().realtime;
    if (shown_) {
        if (label_ && now - shownAt_ >= seconds) {
            engine.scene().destroy(*label_.get());
        }
        return;
    }
    // `shown_` stays false here, so a failure found before a scene has a name is still reported
    // later.
    if (!engine.store().cannotSave() || engine.sceneName().empty()) {
        return;
    }
    shown_ = true;
    shownAt_ = now;
    Object& root = engine.createObject("SaveNotice");
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = std::numeric_limits<int>::max();
    RectTransform& rect = root.addComponent<RectTransform>();
    rect.anchorMin = Vec2(0.0f, 0.0f);
    rect.anchorMax = Vec2(1.0f, 1.0f);
    rect.sizeDelta = Vec2(0.0f, 0.0f);
    Text& label = root.addComponent<Text>();
    label.text = text;
    label.fontSize = 28;
    label.alignment = Text::Alignment::UpperCenter;
    label_ = Handle<Object>(&root);
    engine.log().info(std::string("store: shown \"") + text + "\"");
}

} // namespace eng
