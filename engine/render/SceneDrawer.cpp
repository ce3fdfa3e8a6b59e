/*
 * Turns the scene's components into a flat DrawList, which can be drawn without knowing the scene.
 * build gathers the world first, then walks the canvases in sorting order, then adds the
 * full-screen fade and flash; interface items are listed from back to front. It stores the screen
 * size, the pointer and the pressed object before calling its helpers, which read them from there.
 * Sprite pictures are generated from words in their names and kept for later frames.
 */
#include "engine/render/SceneDrawer.h"

#include "engine/core/Engine.h"
#include "engine/render/DrawPoses.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/visual/Camera.h"
#include "engine/visual/Environment.h"
#include "engine/visual/LensFlare.h"
#include "engine/visual/Light.h"
#include "engine/visual/MeshRenderer.h"
#include "engine/visual/ModelRenderer.h"
#include "engine/visual/ParticleSystem.h"
#include "engine/visual/ScreenEffects.h"
#include "engine/visual/TextMesh.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng {

namespace {

constexpr int kSpriteSize = 96;

Vec3 rgb(const Vec4& c) { return Vec3(c.x, c.y, c.z); }

gfx::ScreenRect toScreen(const Rect& r) { return gfx::ScreenRect{r.x, r.y, r.w, r.h}; }
gfx::UiTurn toUiTurn(const ScreenTurn& t) { return gfx::UiTurn{t.c, t.s, t.offset.x, t.offset.y}; }

Vec4 shade(Vec4 c, float factor) { return Vec4(c.x * factor, c.y * factor, c.z * factor, c.w); }

gfx::Primitive primitiveOf(MeshRenderer::Mesh mesh)
{
    switch (mesh) {
    case MeshRenderer::Mesh::Box:
        return gfx::Primitive::Box;
    case MeshRenderer::Mesh::Sphere:
        return gfx::Primitive::Sphere;
    case MeshRenderer::Mesh::Capsule:
        return gfx::Primitive::Capsule;
    case MeshRenderer::Mesh::Cylinder:
        return gfx::Primitive::Cylinder;
    case MeshRenderer::Mesh::Plane:
        return gfx::Primitive::Plane;
    case MeshRenderer::Mesh::Ramp:
        return gfx::Primitive::Ramp;
    }
    return gfx::Primitive::Box;
}

// Relies on the alignments being numbered 0 to 8 in rows of three, left to right and top to
// bottom: 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
void alignmentOf(Text::Alignment a, gfx::HAlign& h, gfx::VAlign& v)
{
    const int i = static_cast<int>(a);
    constexpr gfx::HAlign hs[] = {gfx::HAlign::Left, gfx::HAlign::Centre, gfx::HAlign::Right};
    constexpr gfx::VAlign vs[] = {gfx::VAlign::Top, gfx::VAlign::Middle, gfx::VAlign::Bottom};
    h = hs[i % 3];
    v = vs[i / 3];
}

// Coverage (0 ... 1) of a shape at a point of the unit square, y down, for the sprite generator.
using Shape = float (*)(float x, float y);

// Negative distances are inside, in units of the square. The ramp is one pixel wide: coverage is
// 0.5 on the outline and reaches 1 half a pixel inward, at -1/192.
float edge(float signedDistance) { return std::clamp(0.5f - signedDistance * kSpriteSize, 0.0f, 1.0f); }

float disc(float x, float y) { return edge(std::hypot(x - 0.5f, y - 0.5f) - 0.48f); }

// A band of half-width 0.08 about a circle of radius 0.4, so it covers distances 0.32 to 0.48 from
// the centre.
float ring(float x, float y) { return edge(std::abs(std::hypot(x - 0.5f, y - 0.5f) - 0.4f) - 0.08f); }

// A five-pointed star pointing up, with straight edges from each tip to the valleys beside it.
float star(float x, float y)
{
    constexpr float kSector = 2.0f * 3.14159265f / 5.0f;
    constexpr float kOuter = 0.48f;
    constexpr float kInner = 0.19f;
    const float dx = x - 0.5f;
    const float dy = 0.52f - y;
    const float rho = std::hypot(dx, dy);
    // With dx first, atan2 measures the angle from straight up. It can be negative and fmod keeps
    // the sign, so ten sectors (two full turns) are added before folding into one.
    const float t = std::fmod(std::atan2(dx, dy) + 10.0f * kSector, kSector);
    const float phi = std::min(t, kSector - t); // angle from the nearest tip
    // The x axis now runs through the nearest tip, so a single edge from tip to valley stands for
    // all ten.
    const Vec2 q(rho * std::cos(phi), rho * std::sin(phi));
    const Vec2 tip(kOuter, 0.0f);
    const Vec2 valley(kInner * std::cos(0.5f * kSector), kInner * std::sin(0.5f * kSector));
    const Vec2 along = glm::normalize(valley - tip);
    // A cross product with a unit vector gives the distance from the edge's line. It is positive
    // on the centre's side, about 0.155 at the centre itself, hence the minus sign below.
    const float d = along.x * (q.y - tip.y) - along.y * (q.x - tip.x);
    return edge(-d);
}

// A heart: the exact distance to two round lobes over a point, scaled into the square.
float heart(float x, float y)
{
    constexpr float kScale = 1.3f;
    // Puts the heart's lower point, at (0.5, 0.95) in the square, at the origin with y up; the
    // next line folds the left half onto the right.
    Vec2 p((x - 0.5f) * kScale, (0.95f - y) * kScale);
    p.x = std::abs(p.x);
    float d = 0.0f;
    // Beyond the line x + y = 1 the outline is the round lobe, centred on (0.25, 0.75) with a
    // radius of about 0.354.
    if (p.x + p.y > 1.0f) {
        d = glm::length(p - Vec2(0.25f, 0.75f)) - std::sqrt(2.0f) / 4.0f;
    } else {
        const float toTop = glm::length(p - Vec2(0.0f, 1.0f));
        // The nearest point on the straight side x = y has both coordinates at (x + y) / 2; max
        // stops it from sliding past the lower tip.
        const float toMiddle = glm::length(p - Vec2(0.5f * std::max(p.x + p.y, 0.0f)));
        d = std::min(toTop, toMiddle) * (p.x - p.y > 0.0f ? 1.0f : -1.0f);
    }
    // The distance was measured in enlarged space, so it is scaled back to keep the soft edge one
    // pixel wide.
    return edge(d / kScale);
}

// A triangle pointing right.
float arrow(float x, float y)
{
    // The largest of three half-plane distances is negative only where all three are, which leaves
    // the triangle from x = 0.2 to the tip at x = 0.85.
    const float d = std::max({0.2f - x, x - 0.85f, std::abs(y - 0.5f) - (0.85f - x) * 0.55f});
    return edge(d);
}

float gradient(float, float y) { return 1.0f - 0.6f * y; }

// The first match wins, so the order of the tests counts: "Star_Round" gives a disc, not a star,
// and "string" gives a ring because it contains that word. Null means that no word matched.
Shape shapeFor(const std::string& name)
{
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto has = [&n](const char* word) { return n.find(word) != std::string::npos; };
    if (has("ring")) {
        return ring;
    }
    if (has("circle") || has("round") || has("dot") || has("coin") || has("knob") || has("ball")) {
        return disc;
    }
    if (has("star")) {
        return star;
    }
    if (has("heart") || has("life")) {
        return heart;
    }
    if (has("arrow") || has("play")) {
        return arrow;
    }
    if (has("gradient") || has("shade")) {
        return gradient;
    }
    return nullptr;
}

} // namespace

// The corner radii are multiplied by the canvas scale when used; handleScale is a factor on the
// height of a slider's bar.
SceneDrawerSettings defaultSceneDrawerSettings()
{
    SceneDrawerSettings s;
    s.pressedShade = 0.78f;
    s.disabledShade = 0.55f;
    s.buttonCornerRadius = 14.0f;
    s.panelCornerRadius = 8.0f;
    s.handleScale = 1.7f;
    return s;
}

SceneDrawer::SceneDrawer(SceneDrawerSettings settings) : settings_(settings) {}

// The returned list belongs to this object and is cleared by the next call, so the caller must be
// done with it by then.
const gfx::DrawList& SceneDrawer::build(Engine& engine, int width, int height, const PointerState& pointer)
{
    list_.clear();
    // At least 1 each way, so that the aspect ratio in drawWorld doesn't divide by zero.
    screen_ = Vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    pointer_ = pointer;
    const UiSystem* ui = engine.findSystem<UiSystem>();
    pressed_ = ui ? ui->pressed() : nullptr;

    drawWorld(engine, screen_);

    canvases_.clear();
    int index = 0;
    for (Object* root : engine.scene().roots()) {
        findCanvases(*root, index);
    }
    // std::sort isn't stable, so canvases of equal sortingOrder are told apart by their place in
    // the scene; otherwise their order would be left open.
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.sceneIndex < b.sceneIndex;
    });
    for (const CanvasEntry& entry : canvases_) {
        if (entry.canvas) {
            drawElement(*entry.object, entry.canvas->scaleFactor(screen_), true);
        }
    }
    // Added last so that they cover the interface too, with the flash over the fade.
    if (const ScreenEffects* effects = engine.findSystem<ScreenEffects>()) {
        drawVeil(Vec4(0.0f, 0.0f, 0.0f, effects->fadeAlpha()));
        drawVeil(effects->flashColour());
    }
    return list_;
}

// Sorts the active components by type in one walk, then picks the camera and adds the flares. The
// first Environment and the first directional Light found are used and later ones ignored. A
// camera tagged MainCamera beats an untagged one met earlier; with no camera at all, the default
// set here stays.
void SceneDrawer::drawWorld(Engine& engine, Vec2 screen)
{
    list_.camera = gfx::Camera{};
    list_.environment = gfx::Environment{};
    const Camera* tagged = nullptr;
    const Camera* first = nullptr;
    bool haveEnvironment = false;
    bool haveLight = false;
    const DrawPoses poses(engine);
    for (Component* c : engine.scene().components()) {
        if (!c->isActiveAndEnabled()) {
            continue;
        }
        if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
            const Object& o = mesh->object();
            const DrawPose pose = poses.of(o);
            gfx::MeshItem item;
            item.primitive = primitiveOf(mesh->mesh);
            item.size = mesh->size;
            item.position = pose.position;
            item.rotation = pose.rotation;
            item.scale = o.lossyScale();
            item.colour = mesh->color;
            item.stripes = mesh->striped;
            item.textureScale = mesh->textureScale;
            item.textureOffset = mesh->textureOffset;
            item.castsShadow = mesh->castShadows;
            list_.meshes.push_back(item);
        } else if (const auto* model = dynamic_cast<const ModelRenderer*>(c)) {
            const Object& o = model->object();
            const DrawPose pose = poses.of(o);
            const Vec3 at = pose.position;
            const Quat turn = pose.rotation;
            const Vec3 scale = o.lossyScale();
            for (const ModelPart& part : model->parts) {
                gfx::MeshItem& item = list_.meshes.emplace_back();
                item.primitive = primitiveOf(part.mesh);
                item.size = part.size;
                // The part's offset is scaled, then turned, then moved: at scale 2, unturned, on a
                // model at x = 5, a part at x = 1 lands at x = 7.
                item.position = at + turn * (part.position * scale);
                item.rotation = turn * part.rotation;
                item.scale = scale;
                item.colour = part.color;
            }
        } else if (const auto* camera = dynamic_cast<const Camera*>(c)) {
            if (!tagged && camera->object().compareTag("MainCamera")) {
                tagged = camera;
            }
            if (!first) {
                first = camera;
            }
        } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
            // Keeps the division below away from zero. With a lifetime of 2, a particle aged 0.5
            // keeps 75% of its alpha.
            const float life = std::max(particles->lifetime, 1e-3f);
            for (const ParticleSystem::Particle& p : particles->particles()) {
                Vec4 colour = particles->color;
                colour.w *= std::clamp(1.0f - p.age / life, 0.0f, 1.0f);
                list_.particles.push_back(gfx::Particle{p.position, particles->size, colour, gfx::Blend::Alpha});
            }
        } else if (const auto* label = dynamic_cast<const TextMesh*>(c)) {
            if (label->text.empty()) {
                continue;
            }
            const DrawPose pose = poses.of(label->object());
            gfx::WorldLabel& l = list_.labels.emplace_back();
            l.text = label->text;
            l.position = pose.position;
            l.height = label->characterSize;
            l.colour = label->color;
            l.faceCamera = label->faceCamera;
            l.rotation = pose.rotation;
            l.bold = label->bold;
            l.shadowColour = Vec4(0.0f, 0.0f, 0.0f, 0.45f * label->color.w);
        } else if (const auto* env = dynamic_cast<const Environment*>(c)) {
            if (haveEnvironment) {
                continue;
            }
            haveEnvironment = true;
            gfx::Environment& e = list_.environment;
            e.skyTop = rgb(env->skyTop);
            e.skyBottom = rgb(env->skyBottom);
            e.ambient = rgb(env->ambient);
            e.fogColour = rgb(env->fogColor);
            e.fogStart = env->fogStart;
            e.fogEnd = env->fog ? env->fogEnd : 0.0f;
        } else if (const auto* light = dynamic_cast<const Light*>(c)) {
            if (haveLight || light->type != Light::Type::Directional) {
                continue;
            }
            haveLight = true;
            list_.environment.lightDirection = light->object().forward();
            list_.environment.lightColour = rgb(light->color) * light->intensity;
        }
    }

    const Camera* camera = tagged ? tagged : first;
    if (camera) {
        gfx::Camera& view = list_.camera;
        const DrawPose pose = poses.ofCamera(camera->object());
        view.position = pose.position;
        view.rotation = pose.rotation;
        view.fieldOfView = camera->fieldOfView;
        // An aspect of zero or less on the camera means that the screen's own is taken.
        view.aspect = camera->aspect > 0.0f ? camera->aspect : screen.x / screen.y;
        view.nearClip = camera->nearClipPlane;
        view.farClip = camera->farClipPlane;
    }

    // Flares need the camera, so they go last; those behind it are left out.
    const Vec3 eye = list_.camera.position;
    const Vec3 ahead = glm::normalize(list_.camera.rotation) * axis::forward;
    for (Component* c : engine.scene().components()) {
        const auto* flare = dynamic_cast<const LensFlare*>(c);
        if (!flare || !flare->isActiveAndEnabled()) {
            continue;
        }
        const Vec3 at = poses.of(flare->object()).position;
        // The dot product is the depth along the view direction, not the straight distance, so
        // flares at or before the near plane go too.
        if (glm::dot(at - eye, ahead) <= list_.camera.nearClip) {
            continue;
        }
        list_.flares.push_back(gfx::Flare{at, 160.0f * flare->brightness, flare->color});
    }
}

void SceneDrawer::drawVeil(const Vec4& colour)
{
    // Leaves the list without a needless full-screen rectangle while no fade or flash is showing.
    if (colour.w <= 0.0f) {
        return;
    }
    gfx::UiRect veil;
    veil.rect = gfx::ScreenRect{0.0f, 0.0f, screen_.x, screen_.y};
    veil.colour = colour;
    list_.ui.emplace_back(veil);
}

// Walks depth first and counts the canvases as it meets them, which gives build its tie-break. An
// inactive object hides its whole branch, while the search goes on below a canvas to find nested
// ones.
void SceneDrawer::findCanvases(Object& object, int& index)
{
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& c : object.components()) {
        if (const auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
            // A disabled canvas is listed with a null pointer, and build skips it. drawElement
            // stops at it as well, so its elements don't turn up as part of an outer canvas.
            canvases_.push_back(CanvasEntry{canvas->sortingOrder, index++, &object, canvas->enabled() ? canvas : nullptr});
            break;
        }
    }
    for (Object* child : object.children()) {
        findCanvases(*child, index);
    }
}

// Adds the object's own images and texts, then its children on top, then any slider parts over
// those. The scale comes from the canvas and is passed down unchanged. An object without a
// RectTransform draws nothing itself, but its children are still visited.
void SceneDrawer::drawElement(Object& object, float scale, bool isRoot)
{
    if (!object.activeInHierarchy()) {
        return;
    }
    const Button* button = nullptr;
    const Slider* slider = nullptr;
    const RectTransform* rt = nullptr;
    bool hasImage = false;
    for (const auto& c : object.components()) {
        if (!isRoot && dynamic_cast<const Canvas*>(c.get())) {
            return; // a canvas of its own, drawn in its turn
        }
        if (const auto* b = dynamic_cast<const Button*>(c.get()); b && b->enabled()) {
            button = b;
        } else if (const auto* s = dynamic_cast<const Slider*>(c.get()); s && s->enabled()) {
            slider = s;
        } else if (const auto* r = dynamic_cast<const RectTransform*>(c.get())) {
            rt = r;
        }
    }

    if (rt) {
        const Rect rect = rt->screenRect(screen_);
        const gfx::UiTurn turn = toUiTurn(rt->screenTurn(screen_));
        bool held = false;
        // A button looks held while the pointer is down inside it and the press began on it or on
        // a descendant, such as its label; the walk up the parents finds that. Sliding off the
        // button releases the look.
        if (button && pointer_.held && pressed_ && rect.contains(pointer_.position)) {
            for (const Object* o = pressed_; o; o = o->parent()) {
                held = held || o == &object;
            }
        }
        // A second walk, because the look of an image depends on whether a Button sits anywhere
        // among the components, even after it.
        for (const auto& c : object.components()) {
            if (const auto* image = dynamic_cast<const eng::Image*>(c.get()); image && image->enabled()) {
                hasImage = true;
                gfx::UiRect item;
                item.rect = toScreen(rect);
                item.turn = turn;
                item.colour = image->color;
                item.fill = image->fillAmount;
                const bool radial = image->fillMethod == eng::Image::FillMethod::Radial;
                item.fillMethod = radial ? gfx::FillMethod::Radial : gfx::FillMethod::Horizontal;
                if (!image->sprite.empty()) {
                    item.sprite = sprite(image->sprite.name);
                }
                const float shorter = std::min(rect.w, rect.h);
                // The one-pixel tolerance absorbs rounding, so a full-screen background keeps its
                // square corners.
                const bool coversScreen = rect.w >= screen_.x - 1.0f && rect.h >= screen_.y - 1.0f;
                if (button) {
                    // Half the shorter side is the roundest a rectangle can get: at scale 2 the
                    // default radius is 28, but a button 40 high gets 20.
                    item.cornerRadius = std::min(settings_.buttonCornerRadius * scale, 0.5f * shorter);
                    const float lift = held ? 1.0f : 4.0f;
                    item.shadow = gfx::UiShadow{Vec4(0.0f, 0.0f, 0.0f, 0.35f * image->color.w), Vec2(0.0f, lift * scale),
                                                 8.0f * scale};
                    if (!button->interactable) {
                        item.colour = shade(item.colour, settings_.disabledShade);
                    } else if (held) {
                        item.colour = shade(item.colour, settings_.pressedShade);
                    }
                } else if (radial) {
                    item.cornerRadius = 0.5f * shorter;
                } else if (!coversScreen && !item.sprite) {
                    item.cornerRadius = std::min(settings_.panelCornerRadius * scale, 0.25f * shorter);
                }
                list_.ui.emplace_back(std::move(item));
            } else if (const auto* text = dynamic_cast<const Text*>(c.get()); text && text->enabled()) {
                if (text->text.empty()) {
                    continue;
                }
                // The reference points into the list and holds only until the next item is added,
                // so the text is filled in completely here.
                gfx::UiText& item = std::get<gfx::UiText>(list_.ui.emplace_back(std::in_place_type<gfx::UiText>));
                item.text = text->text;
                item.rect = toScreen(rect);
                item.turn = turn;
                item.fontSize = static_cast<float>(text->fontSize) * scale;
                item.colour = text->color;
                alignmentOf(text->alignment, item.horizontal, item.vertical);
                item.bold = text->bold;
                item.wrap = true;
                if (text->bold) {
                    item.shadow = gfx::UiShadow{Vec4(0.0f, 0.0f, 0.0f, 0.3f * text->color.w),
                                                Vec2(0.0f, std::max(1.0f, 2.0f * scale)), 0.0f};
                }
            }
        }
    }

    for (Object* child : object.children()) {
        drawElement(*child, scale, false);
    }

    // Drawn after the children so that the handle lies above a fill that is a child object.
    if (slider && rt) {
        const Rect bar = rt->screenRect(screen_);
        const float t = slider->normalizedValue();
        if (!hasImage) {
            gfx::UiRect back;
            back.rect = toScreen(bar);
            back.colour = Vec4(0.08f, 0.11f, 0.2f, 0.9f);
            back.cornerRadius = 0.5f * bar.h;
            list_.ui.emplace_back(back);
        }
        float end = bar.x + bar.w * t;
        // With a fill object the handle sits at that object's right edge. Without one the bar is
        // filled here and the handle follows the value: a bar at x = 100, 200 wide, at 0.25 puts
        // it at 150.
        if (const RectTransform* fillRect = slider->fillRect.get()) {
            const Rect f = fillRect->screenRect(screen_);
            end = f.x + f.w;
        } else {
            gfx::UiRect fill;
            fill.rect = toScreen(bar);
            fill.colour = Vec4(0.95f, 0.55f, 0.16f, 1.0f);
            fill.cornerRadius = 0.5f * bar.h;
            fill.fill = t;
            list_.ui.emplace_back(fill);
        }
        // The handle is centred on the end of the fill and on the bar's middle: at the default
        // factor of 1.7 a bar 20 high gets a handle 34 across, standing out 7 above and below.
        const float d = bar.h * settings_.handleScale;
        gfx::UiRect handle;
        handle.rect = gfx::ScreenRect{end - 0.5f * d, bar.y + 0.5f * bar.h - 0.5f * d, d, d};
        handle.colour = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        handle.cornerRadius = 0.5f * d;
        handle.shadow = gfx::UiShadow{Vec4(0.0f, 0.0f, 0.0f, 0.4f), Vec2(0.0f, 2.0f * scale), 6.0f * scale};
        list_.ui.emplace_back(handle);
    }
}

// Makes each name's picture once and shares it afterwards. A name that matches no shape is stored
// as null, so it isn't searched again, and its image is drawn as a plain panel.
std::shared_ptr<const gfx::Sprite> SceneDrawer::sprite(const std::string& name)
{
    if (auto it = sprites_.find(name); it != sprites_.end()) {
        return it->second;
    }
    std::shared_ptr<const gfx::Sprite> made;
    if (const Shape shape = shapeFor(name)) {
        auto s = std::make_shared<gfx::Sprite>();
        s->id = "sprite:" + name;
        s->image.width = kSpriteSize;
        s->image.height = kSpriteSize;
        s->image.rgba.resize(static_cast<size_t>(kSpriteSize) * kSpriteSize * 4);
        for (int y = 0; y < kSpriteSize; ++y) {
            for (int x = 0; x < kSpriteSize; ++x) {
                // Samples at pixel centres, so column 0 is at 0.5 / 96 and the shape stays
                // symmetrical in the picture.
                const float u = (static_cast<float>(x) + 0.5f) / kSpriteSize;
                const float v = (static_cast<float>(y) + 0.5f) / kSpriteSize;
                const float a = std::clamp(shape(u, v), 0.0f, 1.0f);
                uint8_t* p = &s->image.rgba[(static_cast<size_t>(y) * kSpriteSize + x) * 4];
                // The colour is white throughout; the shape is held in the alpha alone.
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
            }
        }
        made = std::move(s);
    }
    sprites_.emplace(name, made);
    return made;
}

} // namespace eng
