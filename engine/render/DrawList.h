#pragma once
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng::gfx {

// Sky, fog and light of a frame. Colours are sRGB, 0 ... 1.
struct Environment {
    Vec3 skyTop{0.28f, 0.56f, 0.93f};
    Vec3 skyBottom{0.78f, 0.89f, 0.98f}; // at the horizon
    Vec3 fogColour{0.78f, 0.89f, 0.98f};
    float fogStart = 60.0f; // distance from the camera where fog begins
    float fogEnd = 220.0f;  // distance where fog hides everything; 0 turns fog off
    Vec3 lightDirection{-0.35f, -1.0f, 0.45f}; // the way the light travels
    Vec3 lightColour{1.0f, 0.96f, 0.88f};
    Vec3 ambient{0.45f, 0.48f, 0.56f};
};

// Unit-sized meshes centred on the origin, filling -0.5 ... 0.5 on each axis before scaling.
enum class Primitive : std::uint8_t {
    Box,
    Sphere,
    Capsule,  // round ends keep their shape: radius is half the smaller of size x and z
    Cylinder, // axis along y
    Plane,    // the y = 0 square, seen from both sides
    Ramp,     // a wedge whose top slope rises from y = -0.5 at z = -0.5 to y = 0.5 at z = 0.5
};
inline constexpr int kPrimitiveCount = 6;

// One lit mesh in the world.
struct MeshItem {
    Primitive primitive = Primitive::Box;
    Vec3 size{1.0f, 1.0f, 1.0f}; // extent of the mesh along its local axes
    Vec3 position{0.0f, 0.0f, 0.0f};
    Quat rotation = identityQuat();
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f}; // alpha below 1 draws it see-through
    bool stripes = false;                 // tints the colour with the stripe texture
    Vec2 textureScale{1.0f, 1.0f};        // texture repeats across each face
    Vec2 textureOffset{0.0f, 0.0f};       // in repeats; move it each frame to scroll
    bool castsShadow = true;              // drawn into the sun's shadow map (opaque meshes only)
};

enum class Blend : std::uint8_t { Alpha, Additive };

// A soft round camera-facing quad.
struct Particle {
    Vec3 position{0.0f, 0.0f, 0.0f};
    float size = 0.25f; // diameter in world units
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    Blend blend = Blend::Alpha;
};

// A glow drawn over the 3D picture at the screen point of a world position. It is not hidden by
// geometry in front of it: leave it out of the list when something blocks it.
struct Flare {
    Vec3 position{0.0f, 0.0f, 0.0f};
    float size = 160.0f; // diameter in pixels
    Vec4 colour{1.0f, 0.95f, 0.8f, 0.8f};
};

// Text placed in the world, centred on its position.
struct WorldLabel {
    std::string text;
    Vec3 position{0.0f, 0.0f, 0.0f};
    float height = 0.5f; // font size in world units
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool faceCamera = true;         // otherwise it lies in the plane of `rotation`, reading along +x
    Quat rotation = identityQuat(); // its +z points away from the reader
    bool bold = false;
    Vec4 shadowColour{0.0f, 0.0f, 0.0f, 0.0f}; // alpha 0: no shadow
};

// Pixels of the frame: origin at the top left, x right, y down.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// A turn of an interface element about a screen point: p' = [[c, s], [-s, c]] p + (x, y), pixels.
struct UiTurn {
    float c = 1.0f;
    float s = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// A soft shadow under an interface element; alpha 0 draws none.
struct UiShadow {
    Vec4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    Vec2 offset{0.0f, 3.0f}; // pixels
    float blur = 6.0f;       // pixels; text shadows are sharp
};

// Pixels of an interface picture. The renderer keeps one texture per id: give changed pixels a
// new id, or call Renderer::forgetTexture.
struct Sprite {
    std::string id;
    Image image;
};

enum class FillMethod : std::uint8_t {
    Horizontal, // shows the left `fill` of the width
    Radial,     // shows a sector that grows clockwise from the top
};

struct UiRect {
    ScreenRect rect;
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f}; // multiplies the sprite, if any
    float cornerRadius = 0.0f;
    float borderWidth = 0.0f; // inside the rect
    Vec4 borderColour{0.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<const Sprite> sprite; // stretched over the rect
    float fill = 1.0f;                    // 0 ... 1
    FillMethod fillMethod = FillMethod::Horizontal;
    UiShadow shadow;
    UiTurn turn;
};

enum class HAlign : std::uint8_t { Left, Centre, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };

// Text aligned inside a rect; '\n' starts a new line.
struct UiText {
    std::string text;
    ScreenRect rect;
    float fontSize = 24.0f; // pixels per em
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    HAlign horizontal = HAlign::Centre;
    VAlign vertical = VAlign::Middle;
    bool bold = false;
    bool wrap = false; // break lines at spaces to fit the rect's width
    UiShadow shadow;
    UiTurn turn;
};

using UiItem = std::variant<UiRect, UiText>;

// Everything one frame shows. The interface is drawn after the world, in list order.
struct DrawList {
    Camera camera;
    Environment environment;
    std::vector<MeshItem> meshes;
    std::vector<Particle> particles;
    std::vector<Flare> flares;
    std::vector<WorldLabel> labels;
    std::vector<UiItem> ui;

    // Empties every list but keeps their memory, for the next frame.
    void clear();
};

} // namespace eng::gfx
