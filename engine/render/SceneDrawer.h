#pragma once
#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Canvas;
class Engine;
class Object;

// Where the player's pointer is, for the pressed look of buttons.
struct PointerState {
    bool held = false;
    Vec2 position{0.0f}; // screen pixels, y down
};

struct SceneDrawerSettings {
    float pressedShade;       // a held button's colour is multiplied by this
    float disabledShade;      // and a button that is not interactable by this
    float buttonCornerRadius; // canvas units
    float panelCornerRadius;  // canvas units, for images that do not cover the screen
    float handleScale;        // a slider handle's diameter over the bar's height
};

SceneDrawerSettings defaultSceneDrawerSettings();

// Turns the engine's current scene into a draw list: the world seen from the main camera, then the
// interface canvases in sorting order with their elements in scene order.
class SceneDrawer {
public:
    explicit SceneDrawer(SceneDrawerSettings settings = defaultSceneDrawerSettings());

    // Fills the list for a frame of `width` x `height` pixels. The list is kept between frames.
    const gfx::DrawList& build(Engine& engine, int width, int height, const PointerState& pointer = {});
    gfx::DrawList& list() { return list_; }
    const gfx::DrawList& list() const { return list_; }

private:
    struct CanvasEntry {
        int sortingOrder;
        int sceneIndex;
        Object* object;
        const Canvas* canvas; // null when disabled: nothing under it shows
    };

    void drawWorld(Engine& engine, Vec2 screen);
    void findCanvases(Object& object, int& index);
    // A colour over the whole frame (the screen effects' fade and flash).
    void drawVeil(const Vec4& colour);
    void drawElement(Object& object, float scale, bool isRoot);
    std::shared_ptr<const gfx::Sprite> sprite(const std::string& name);

    SceneDrawerSettings settings_;
    gfx::DrawList list_;
    std::vector<CanvasEntry> canvases_;
    std::map<std::string, std::shared_ptr<const gfx::Sprite>, std::less<>> sprites_;
    Vec2 screen_{0.0f};
    PointerState pointer_;
    Object* pressed_ = nullptr;
};

} // namespace eng
