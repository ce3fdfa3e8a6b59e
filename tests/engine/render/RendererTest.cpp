/*
 * Renders small scenes offscreen and judges the renderer by the pixels that come back and by its
 * batch and culling counts. RenderTest keeps one context and renderer per API and reuses them from
 * test to test; draw() sizes the target, renders a DrawList and returns the image. The world tests
 * place meshes, particles, flares and labels before a camera, and the RenderUi tests lay interface
 * items over a plain background. Helpers such as looksLike() and extentOf() turn an image into a
 * colour match or the box around what was drawn.
 */
#include "engine/render/Gl.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace eng::gfx {
namespace {

// Width and height differ, so mixing up the two would show in the pictures.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
const Vec3 kSky{0.2f, 0.4f, 0.8f};

// Channels are kept as int so that tests can subtract them without wrapping.
struct Rgb {
    int r;
    int g;
    int b;
};

// Row 0 is the top of the picture. The caller must stay inside the image, as x and y go straight
// into the index: (1, 2) in a picture 160 wide starts at byte (2 * 160 + 1) * 4 = 1284.
Rgb pixel(const Image& image, int x, int y)
{
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
}

// Gives the largest gap of the three channels, not their sum, so a tolerance applies to each
// channel. kSky is 51, 102, 204 in bytes, and a pixel of 51, 100, 204 differs from it by 2.
int difference(const Rgb& a, const Vec3& colour)
{
    const auto channel = [](int v, float c) { return std::abs(v - static_cast<int>(std::lround(c * 255.0f))); };
    return std::max({channel(a.r, colour.x), channel(a.g, colour.y), channel(a.b, colour.z)});
}

::testing::AssertionResult looksLike(const Image& image, int x, int y, const Vec3& colour, int tolerance)
{
    const Rgb p = pixel(image, x, y);
    if (difference(p, colour) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.r << "," << p.g << "," << p.b
                                         << ", expected about " << colour.x * 255.0f << "," << colour.y * 255.0f << ","
                                         << colour.z * 255.0f;
}

// The box around every pixel that is not the background colour.
struct Extent {
    // The box starts inside out, so the first pixel found sets all four edges through min and max.
    // Until then the edges and centres mean nothing, which is why tests ask empty() first.
    int left = 1 << 30;
    int top = 1 << 30;
    int right = -1;
    int bottom = -1;
    int count = 0;
    bool empty() const { return count == 0; }
    // Both edges are pixels that belong to the shape: left 79 and right 80 give 79.5.
    float centreX() const { return (static_cast<float>(left) + static_cast<float>(right)) * 0.5f; }
    float centreY() const { return (static_cast<float>(top) + static_cast<float>(bottom)) * 0.5f; }
};

// The default tolerance skips faint pixels, such as blended edges, that are still close to the
// background. Tests looking for weak traces pass a smaller one.
Extent extentOf(const Image& image, const Vec3& background, int tolerance = 40)
{
    Extent e;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (difference(pixel(image, x, y), background) > tolerance) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                ++e.count;
            }
        }
    }
    return e;
}

// A frame with one sky colour everywhere and no fog.
DrawList plainScene(const Vec3& sky = kSky)
{
    DrawList list;
    list.environment.skyTop = sky;
    list.environment.skyBottom = sky;
    list.environment.fogColour = sky;
    list.environment.fogEnd = 0.0f;
    return list;
}

// Fills in what the tests vary; the item's other fields keep their defaults, and callers set
// stripes or castsShadow afterwards.
MeshItem mesh(Primitive primitive, const Vec3& position, const Vec3& size, const Vec4& colour)
{
    MeshItem item;
    item.primitive = primitive;
    item.position = position;
    item.size = size;
    item.colour = colour;
    return item;
}

// Also used in the generated test names, so it may hold only letters, digits and underscores.
const char* apiName(GlApi api) { return api == GlApi::Es ? "Es" : "Desktop"; }

// Each test runs once with desktop OpenGL 3.3 and once with OpenGL ES 3.0, the browser's level.
class RenderTest : public ::testing::TestWithParam<GlApi> {
protected:
    // The context is declared before the renderer, so that on destruction the renderer goes first,
    // while its context still exists. A text in problem marks an attempt that failed.
    struct Gpu {
        std::unique_ptr<GpuContext> context;
        std::unique_ptr<Renderer> renderer;
        std::string problem;
    };

    // Opens the GPU for this API on first use and keeps it for the tests that follow. After a
    // failed opening, problem holds the reason, so later tests skip at once instead of trying
    // again.
    void SetUp() override
    {
        Gpu& g = gpu();
        if (!g.context && g.problem.empty()) {
            ContextSettings settings = defaultContextSettings();
            settings.mode = ContextMode::Offscreen;
            settings.api = GetParam();
            settings.width = kWidth;
            settings.height = kHeight;
            g.context = GpuContext::open(settings, g.problem);
            if (g.context) {
                g.renderer = Renderer::create(defaultRendererSettings(), g.problem);
                ASSERT_NE(g.renderer, nullptr) << g.problem;
            }
        }
        if (!g.context) {
            GTEST_SKIP() << "no " << apiName(GetParam()) << " context: " << g.problem;
        }
        // The desktop and ES contexts can be alive together, and GL calls go to the current one,
        // so the one under test is selected before each test.
        g.context->makeCurrent();
    }

    // Runs at the end of RenderWorld and again at the end of RenderUi, which share the array.
    // Clearing the problem as well lets the next suite open its contexts afresh.
    static void TearDownTestSuite()
    {
        for (Gpu& g : gpus_) {
            g.renderer.reset();
            g.context.reset();
            g.problem.clear();
        }
    }

    Gpu& gpu() { return gpus_[GetParam() == GlApi::Es ? 1 : 0]; }
    Renderer& renderer() { return *gpu().renderer; }
    GpuContext& context() { return *gpu().context; }

    // Takes one frame through the order the context expects: size, beginFrame, render, endFrame,
    // readPixels. The renderer's stats afterwards describe this frame, so tests read them before
    // drawing another.
    Image draw(const DrawList& list, int width = kWidth, int height = kHeight)
    {
        std::string error;
        EXPECT_TRUE(context().setOffscreenSize(width, height, error)) << error;
        EXPECT_TRUE(context().beginFrame());
        renderer().render(list, width, height);
        context().endFrame();
        // GL keeps an error until it is asked for, so a bad call made anywhere in the frame
        // surfaces here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return context().readPixels();
    }

    // Static because GoogleTest builds a new fixture object for each test, while contexts and
    // renderers are meant to last for the whole suite.
    static std::array<Gpu, 2> gpus_;
};

std::array<RenderTest::Gpu, 2> RenderTest::gpus_;

// Makes the parameter appear as Desktop or Es in the test name instead of as a number.
std::string apiParamName(const ::testing::TestParamInfo<GlApi>& p) { return apiName(p.param); }

// ---- The world -------------------------------------------------------------------------------

using RenderWorld = RenderTest;

TEST_P(RenderWorld, RedBoxAheadFillsTheCentreAndSkyTheCorners)
{
    DrawList list = plainScene();
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 5.0f}, Vec3(1.0f), {1.0f, 0.0f, 0.0f, 1.0f}));
    const Image image = draw(list);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const Rgb centre = pixel(image, kWidth / 2, kHeight / 2);
    // The limits are loose because light and shade change the red; what counts is that red clearly
    // leads.
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 60);
    EXPECT_LT(centre.b, 60);
    for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
        EXPECT_TRUE(looksLike(image, x, y, kSky, 3));
    }
}

TEST_P(RenderWorld, ObjectsShowOnTheSideOfTheCameraTheyAreOn)
{
    struct Case {
        Vec3 forward;
        float right; // of the object from the point ahead, along the camera's axes
        float up;
    };
    // Covers looking along the axes, backwards, slanting down and steeply up, so a flipped sign in
    // the view shows in at least one case.
    const Case cases[] = {
        {axis::forward, 2.0f, 0.0f},  {axis::forward, -2.0f, 0.0f}, {axis::forward, 0.0f, 1.5f},
        {axis::right, 2.0f, -1.5f},   {-axis::forward, 2.0f, 1.5f}, {-axis::right, -2.0f, -1.5f},
        {{1.0f, -1.0f, 1.0f}, 2.0f, 1.5f}, {{0.0f, 1.0f, 0.3f}, -2.0f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "looking along " << toString(c.forward) << ", object at right " << c.right
                                          << " up " << c.up);
        DrawList list = plainScene();
        list.camera.position = {3.0f, 1.0f, -2.0f};
        list.camera.rotation = lookRotation(c.forward);
        const Vec3 right = list.camera.rotation * axis::right;
        const Vec3 up = list.camera.rotation * axis::up;
        // The object is offset along the camera's own axes from a point 6 units ahead. The
        // expected side of the picture therefore depends on c.right and c.up alone, not on where
        // the camera looks.
        const Vec3 ahead = list.camera.position + glm::normalize(c.forward) * 6.0f;
        list.meshes.push_back(mesh(Primitive::Box, ahead + right * c.right + up * c.up, Vec3(0.8f), {1.0f, 0.1f, 0.1f, 1.0f}));
        const Extent e = extentOf(draw(list), kSky);
        ASSERT_FALSE(e.empty());
        const float dx = e.centreX() - kWidth / 2.0f;
        const float dy = e.centreY() - kHeight / 2.0f;
        // The two checks per axis cover three outcomes: an offset of 0 makes both right-hand sides
        // false, so the centre must then lie within 10 pixels of the middle.
        EXPECT_EQ(dx > 10.0f, c.right > 0.0f) << dx;
        EXPECT_EQ(dx < -10.0f, c.right < 0.0f) << dx;
        EXPECT_EQ(dy < -10.0f, c.up > 0.0f) << "up is towards the first rows: " << dy;
        EXPECT_EQ(dy > 10.0f, c.up < 0.0f) << dy;
    }
}

TEST_P(RenderWorld, SkyFadesFromHorizonToTopAndIntoFogBelow)
{
    DrawList list;
    list.environment.skyTop = {0.1f, 0.2f, 0.9f};
    list.environment.skyBottom = {0.9f, 0.9f, 0.9f};
    list.environment.fogColour = {0.6f, 0.3f, 0.1f};
    list.camera.fieldOfView = 90.0f;
    const Image image = draw(list);
    // Row 59 of 120 is the last one above the middle, where a level camera sees the horizon.
    EXPECT_TRUE(looksLike(image, 2, kHeight / 2 - 1, list.environment.skyBottom, 8)) << "the horizon";
    // Red falls from about 230 at the horizon to about 26 in the full top colour, so a value under
    // 180 shows the fade at work.
    const Rgb top = pixel(image, kWidth / 2, 0);
    EXPECT_LT(top.r, 180) << "45 degrees up is well into the top colour";
    EXPECT_GT(top.b, top.r);
    EXPECT_TRUE(looksLike(image, kWidth / 2, kHeight - 1, list.environment.fogColour, 8)) << "below the horizon";
    // An end distance of 0 turns the fog off, and the sky's bottom colour then fills the lower
    // half too.
    list.environment.fogEnd = 0.0f;
    EXPECT_TRUE(looksLike(draw(list), kWidth / 2, kHeight - 1, list.environment.skyBottom, 8)) << "no fog";
}

TEST_P(RenderWorld, NearerSurfacesHideFartherOnesWhateverTheListOrder)
{
    // The far box is three times as large and looks bigger even at twice the distance. It
    // surrounds the near one on the screen, and only the depth test can keep the centre green in
    // both orders.
    const MeshItem near = mesh(Primitive::Box, {0.0f, 0.0f, 4.0f}, Vec3(1.0f), {0.0f, 1.0f, 0.0f, 1.0f});
    const MeshItem far = mesh(Primitive::Box, {0.0f, 0.0f, 8.0f}, Vec3(3.0f), {1.0f, 0.0f, 0.0f, 1.0f});
    for (const bool nearFirst : {true, false}) {
        DrawList list = plainScene();
        list.meshes = nearFirst ? std::vector<MeshItem>{near, far} : std::vector<MeshItem>{far, near};
        const Rgb centre = pixel(draw(list), kWidth / 2, kHeight / 2);
        EXPECT_GT(centre.g, 120) << "near first: " << nearFirst;
        EXPECT_LT(centre.r, 60) << "near first: " << nearFirst;
    }
}

// A green box hidden inside each shape shows through if the outside faces get culled instead of
// the inside ones.
TEST_P(RenderWorld, EveryPrimitiveIsSolidFromEverySide)
{
    const Vec3 views[] = {axis::forward, -axis::forward, axis::right, -axis::right, axis::up, -axis::up, {1.0f, -1.0f, 1.0f}};
    // Going through the numbers up to kPrimitiveCount brings a newly added primitive into this
    // test by itself.
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const auto primitive = static_cast<Primitive>(p);
        for (const Vec3& view : views) {
            if (primitive == Primitive::Plane && std::abs(view.y) < 0.5f) {
                continue; // edge on
            }
            SCOPED_TRACE(::testing::Message() << "primitive " << p << " seen along " << toString(view));
            const Vec3 inside{0.0f, -0.25f, 0.15f}; // within every shape, the ramp's low end too
            DrawList list = plainScene();
            // Steps back 3.5 units from the point aimed at, so the centre pixel looks straight at
            // the hidden box. The plane has no inside and is aimed at in its middle.
            list.camera.position = (primitive == Primitive::Plane ? Vec3(0.0f) : inside) - glm::normalize(view) * 3.5f;
            list.camera.rotation = lookRotation(view);
            list.meshes.push_back(mesh(primitive, Vec3(0.0f), Vec3(1.2f), {1.0f, 0.0f, 1.0f, 1.0f}));
            if (primitive != Primitive::Plane) {
                list.meshes.push_back(mesh(Primitive::Box, inside, Vec3(0.2f), {0.0f, 1.0f, 0.0f, 1.0f}));
            }
            const Rgb centre = pixel(draw(list), kWidth / 2, kHeight / 2);
            // The shape is magenta and the hidden box green, so red and blue prove the outside was
            // drawn and little green proves the box stayed covered.
            EXPECT_GT(centre.r, 60);
            EXPECT_GT(centre.b, 60);
            EXPECT_LT(centre.g, 50);
        }
    }
}

TEST_P(RenderWorld, CapsuleEndsStayRoundWhenStretched)
{
    // Returns the picture together with the extent, because the checks need both the proportions
    // and single pixels near the corners.
    const auto silhouette = [&](Primitive primitive, const Vec3& size) {
        DrawList list = plainScene();
        list.camera.position = {0.0f, 0.0f, -9.0f};
        list.meshes.push_back(mesh(primitive, Vec3(0.0f), size, {1.0f, 1.0f, 0.0f, 1.0f}));
        const Image image = draw(list);
        return std::pair{image, extentOf(image, kSky)};
    };
    const auto [capsule, c] = silhouette(Primitive::Capsule, {1.0f, 3.0f, 1.0f});
    const auto [box, b] = silhouette(Primitive::Box, {1.0f, 3.0f, 1.0f});
    // The edges are inclusive, hence the + 1: top 10 and bottom 39 make 30 rows.
    const float ratio = static_cast<float>(c.bottom - c.top + 1) / static_cast<float>(c.right - c.left + 1);
    EXPECT_NEAR(ratio, 3.0f, 0.35f);
    // The top corners of the bounding box are sky for the capsule, solid for the box.
    EXPECT_TRUE(looksLike(capsule, c.left + 1, c.top + 1, kSky, 3));
    EXPECT_FALSE(looksLike(box, b.left + 1, b.top + 1, kSky, 40));
}

TEST_P(RenderWorld, RampRisesTowardsPlusZ)
{
    DrawList list = plainScene();
    list.camera.position = {8.0f, 0.0f, 0.0f};
    list.camera.rotation = lookRotation(-axis::right); // +z is on the right of the picture
    list.meshes.push_back(mesh(Primitive::Ramp, Vec3(0.0f), Vec3(2.0f), {1.0f, 0.5f, 0.0f, 1.0f}));
    const Image image = draw(list);
    const Extent e = extentOf(image, kSky);
    ASSERT_FALSE(e.empty());
    const int w = e.right - e.left;
    const int h = e.bottom - e.top;
    // The slope climbs from the lower left to the upper right of the extent. Points a sixth of the
    // way in from three corners are therefore solid at the upper right, sky at the upper left and
    // solid at the lower left.
    EXPECT_FALSE(looksLike(image, e.right - w / 6, e.top + h / 6, kSky, 40)) << "high end";
    EXPECT_TRUE(looksLike(image, e.left + w / 6, e.top + h / 6, kSky, 3)) << "above the low end";
    EXPECT_FALSE(looksLike(image, e.left + w / 6, e.bottom - h / 6, kSky, 40)) << "low end";
}

TEST_P(RenderWorld, LightShadesTheFacesItFallsOn)
{
    // The centres of two faces of the unit box, both in sight of a camera that looks down at it
    // from above and in front.
    const Vec3 top{0.0f, 0.5f, 0.0f};
    const Vec3 front{0.0f, 0.0f, -0.5f};
    // The second case swaps the roles: light going straight down falls on the top and misses the
    // front, light along +z does the reverse. A face that is merely brighter by itself cannot pass
    // both.
    for (const auto& [direction, litFace, darkFace] :
         {std::tuple{Vec3(0.0f, -1.0f, 0.0f), top, front}, std::tuple{Vec3(0.0f, 0.0f, 1.0f), front, top}}) {
        SCOPED_TRACE("light travelling along " + toString(direction));
        DrawList list = plainScene();
        list.environment.lightDirection = direction;
        list.camera.position = {0.0f, 3.0f, -3.0f};
        list.camera.rotation = lookRotation({0.0f, -1.0f, 1.0f});
        list.meshes.push_back(mesh(Primitive::Box, Vec3(0.0f), Vec3(1.0f), {0.8f, 0.8f, 0.8f, 1.0f}));
        const Image image = draw(list);
        // Projecting the face centre finds the pixel to sample; both points lie ahead of the
        // camera, so they have a place on the screen.
        const Vec2 lit = *worldToScreen(list.camera, litFace, kWidth, kHeight);
        const Vec2 dark = *worldToScreen(list.camera, darkFace, kWidth, kHeight);
        const Rgb a = pixel(image, static_cast<int>(lit.x), static_cast<int>(lit.y));
        const Rgb b = pixel(image, static_cast<int>(dark.x), static_cast<int>(dark.y));
        EXPECT_GT(a.g, b.g + 60);
    }
}

// A box over a floor, the sun straight above: the floor under the box is in shadow, the floor
// around it lit, with a soft edge between; the sky's light keeps the shadow from going black.
TEST_P(RenderWorld, TheSunCastsSoftShadowsThatTheSkyKeepsFromBlack)
{
    DrawList list = plainScene();
    list.environment.lightDirection = Vec3(0.0f, -1.0f, 0.0f);
    list.camera.position = {0.0f, 8.0f, -0.01f};
    // The slight lean towards +z keeps the view from being exactly vertical, so the picture has a
    // definite upward direction.
    list.camera.rotation = lookRotation({0.0f, -1.0f, 0.001f});
    list.meshes.push_back(mesh(Primitive::Plane, Vec3(0.0f), Vec3(20.0f, 1.0f, 20.0f), {0.8f, 0.8f, 0.8f, 1.0f}));
    list.meshes.push_back(mesh(Primitive::Box, Vec3(0.0f, 2.5f, 0.0f), Vec3(0.6f), {0.8f, 0.2f, 0.2f, 1.0f}));
    const Image image = draw(list);
    EXPECT_EQ(renderer().stats().shadowBatches, 2) << "one depth draw per primitive kind";
    // From above, the open floor on both sides of the box is lit alike.
    const auto floorAt = [&](float x) {
        const Vec2 p = *worldToScreen(list.camera, Vec3(x, 0.0f, 0.0f), kWidth, kHeight);
        return pixel(image, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The box is 0.6 wide and the sun vertical, so its shadow ends about 0.3 from the middle and
    // both samples at 2 lie well outside.
    const Rgb open = floorAt(2.0f);
    const Rgb far = floorAt(-2.0f);
    EXPECT_NEAR(open.g, far.g, 3) << "the open floor is evenly lit";

    // Seen from the side the floor under the box is darker than the open floor, yet not black.
    list.camera.position = {0.0f, 1.0f, -4.0f};
    list.camera.rotation = lookRotation({0.0f, -0.6f, 1.0f});
    const Image side = draw(list);
    const auto sideAt = [&](Vec3 at) {
        const Vec2 p = *worldToScreen(list.camera, at, kWidth, kHeight);
        return pixel(side, static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Both points share the same depth and differ only in x: 0 is under the box, whose sides are
    // at -0.3 and 0.3, and 1.5 is out in the sun.
    const Rgb under = sideAt(Vec3(0.0f, 0.0f, -0.1f));
    const Rgb lit = sideAt(Vec3(1.5f, 0.0f, -0.1f));
    EXPECT_LT(under.g, lit.g - 60) << "in the shadow";
    EXPECT_GT(under.g, 40) << "the sky still lights it";
    // The shadow's edge is soft: between the box's rim and the open floor the light grows in steps.
    int between = 0;
    // Walks across the shadow's rim near x = 0.3 in steps of 0.01. A sample counts when it is more
    // than 8 levels away from both the full shadow and the lit floor, which a hard edge would
    // hardly yield.
    for (float x = 0.2f; x < 0.45f; x += 0.01f) {
        const int g = sideAt(Vec3(x, 0.0f, -0.1f)).g;
        between += g > under.g + 8 && g < lit.g - 8 ? 1 : 0;
    }
    EXPECT_GE(between, 2) << "a soft edge";

    // A mesh that casts no shadow leaves the floor lit.
    list.meshes.back().castsShadow = false;
    // Drawn from the same side view as before, so lit.g still serves as the brightness to reach.
    const Image open2 = draw(list);
    const Vec2 p = *worldToScreen(list.camera, Vec3(0.0f, 0.0f, -0.1f), kWidth, kHeight);
    EXPECT_NEAR(pixel(open2, static_cast<int>(p.x), static_cast<int>(p.y)).g, lit.g, 6);
    EXPECT_EQ(renderer().stats().shadowBatches, 1) << "only the floor goes into the map";
}

// A caster out of the camera's view still shadows the floor in view; one whose shadow falls
// elsewhere is left out of the map.
TEST_P(RenderWorld, CastersOutOfViewShadowWhatTheCameraSees)
{
    DrawList list = plainScene();
    list.environment.lightDirection = Vec3(0.0f, -1.0f, 0.0f);
    list.camera.position = {0.0f, 8.0f, -0.01f};
    list.camera.rotation = lookRotation({0.0f, -1.0f, 0.001f});
    list.meshes.push_back(mesh(Primitive::Plane, Vec3(0.0f), Vec3(20.0f, 1.0f, 20.0f), {0.8f, 0.8f, 0.8f, 1.0f}));
    // Measured before the sphere joins the list, as the brightness the shadow is compared with.
    const int lit = pixel(draw(list), kWidth / 2, kHeight / 2).g;
    // Above the camera, behind it: its shadow falls straight down into the middle of the view.
    list.meshes.push_back(mesh(Primitive::Sphere, Vec3(0.0f, 10.0f, 0.0f), Vec3(3.0f), {0.8f, 0.2f, 0.2f, 1.0f}));
    // The sphere spans heights 8.5 to 11.5 and the camera sits at 8, so the sphere itself cannot
    // cover the pixel; the darkening has to be its shadow.
    EXPECT_LT(pixel(draw(list), kWidth / 2, kHeight / 2).g, lit - 60) << "the shadow from behind the camera";
    EXPECT_EQ(renderer().stats().shadowBatches, 2);
    // Off to the right of the view with the sun slanting to the right: its shadow falls farther
    // out, so it is left out of the map.
    list.environment.lightDirection = glm::normalize(Vec3(1.0f, -1.0f, 0.0f));
    // This light moves one unit right for each unit it falls, so from x = 16 and height 1 the
    // shadow meets floor level near x = 17, beyond the floor's edge at 10.
    list.meshes.back().position = Vec3(16.0f, 1.0f, 0.0f);
    draw(list);
    EXPECT_EQ(renderer().stats().shadowBatches, 1) << "only the floor goes into the map";
}

TEST_P(RenderWorld, FogHidesFarObjects)
{
    DrawList list = plainScene();
    list.environment.fogColour = {0.9f, 0.9f, 0.9f};
    list.environment.fogStart = 5.0f;
    list.environment.fogEnd = 20.0f;
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 40.0f}, Vec3(10.0f), {1.0f, 0.0f, 0.0f, 1.0f}));
    // The box begins at z = 35, past the fog's end at 20, so nothing of its red may remain. Moved
    // to 3, it lies before the fog's start at 5.
    EXPECT_TRUE(looksLike(draw(list), kWidth / 2, kHeight / 2, list.environment.fogColour, 4));
    list.meshes[0].position.z = 3.0f;
    list.meshes[0].size = Vec3(1.0f);
    EXPECT_GT(pixel(draw(list), kWidth / 2, kHeight / 2).r, 150) << "near objects keep their colour";
}

TEST_P(RenderWorld, StripesRunAlongZAndScrollWithTheTextureOffset)
{
    // Draws the floor from above and returns the red values of the middle column, which runs along
    // z, and of the middle row, which runs along x.
    const auto column = [&](float offset) {
        DrawList list = plainScene();
        // With no sunlight and full ambient light the floor is shaded evenly, so changes in
        // brightness come from the stripes.
        list.environment.lightColour = Vec3(0.0f);
        list.environment.ambient = Vec3(1.0f);
        list.camera.position = {0.0f, 3.0f, 0.0f};
        list.camera.rotation = lookRotation(-axis::up, axis::forward); // +z up the picture
        MeshItem floor = mesh(Primitive::Plane, Vec3(0.0f), Vec3(10.0f), Vec4(1.0f));
        floor.stripes = true;
        floor.textureScale = {1.0f, 2.0f};
        floor.textureOffset = {0.0f, offset};
        list.meshes.push_back(floor);
        const Image image = draw(list);
        std::vector<int> values;
        for (int y = 0; y < kHeight; ++y) {
            values.push_back(pixel(image, kWidth / 2, y).r);
        }
        std::vector<int> row;
        for (int x = 0; x < kWidth; ++x) {
            row.push_back(pixel(image, x, kHeight / 2).r);
        }
        return std::pair{values, row};
    };
    const auto [still, row] = column(0.0f);
    EXPECT_GT(*std::max_element(still.begin(), still.end()) - *std::min_element(still.begin(), still.end()), 30)
        << "bright and dark bands along z";
    EXPECT_LE(*std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end()), 4)
        << "even across x";
    const auto [moved, movedRow] = column(0.25f);
    const auto [wrapped, wrappedRow] = column(1.0f);
    int movedBy = 0;
    int wrappedBy = 0;
    // Keeps the largest change found in any row, so a shift that shows only at the edges of the
    // bands still counts.
    for (std::size_t i = 0; i < still.size(); ++i) {
        movedBy = std::max(movedBy, std::abs(moved[i] - still[i]));
        wrappedBy = std::max(wrappedBy, std::abs(wrapped[i] - still[i]));
    }
    EXPECT_GT(movedBy, 20);
    EXPECT_LE(wrappedBy, 2) << "a whole repeat looks the same";
}

TEST_P(RenderWorld, SeeThroughMeshesBlendWithWhatIsBehind)
{
    DrawList list = plainScene();
    // Listed before the solid box behind it. Drawn in list order, its red would mix with the sky
    // instead of the green, so see-through meshes have to wait until the solid ones are done.
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 4.0f}, Vec3(1.0f), {1.0f, 0.0f, 0.0f, 0.5f}));
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 8.0f}, Vec3(3.0f), {0.0f, 1.0f, 0.0f, 1.0f}));
    const Rgb centre = pixel(draw(list), kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 70);
    EXPECT_GT(centre.g, 50);
}

TEST_P(RenderWorld, MeshesAreDrawnOneBatchPerPrimitive)
{
    DrawList list = plainScene();
    for (int i = 0; i < 60; ++i) {
        // Neighbours in the list differ in kind, so drawing in list order would take 60 batches;
        // grouped by primitive it takes 3.
        const Primitive p = i % 3 == 0 ? Primitive::Box : i % 3 == 1 ? Primitive::Sphere : Primitive::Ramp;
        // A grid of ten columns from x = -5 to 4 and six rows from y = -3 to 2.
        list.meshes.push_back(mesh(p, {static_cast<float>(i % 10) - 5.0f, static_cast<float>(i / 10) - 3.0f, 12.0f},
                                   Vec3(0.6f), {0.9f, 0.2f, 0.2f, 1.0f}));
    }
    const Extent e = extentOf(draw(list), kSky);
    EXPECT_EQ(renderer().stats().meshBatches, 3);
    EXPECT_GT(e.right - e.left, kWidth / 3) << "all of them drawn";
    EXPECT_GT(e.bottom - e.top, kHeight / 3);
}

// A sphere that shows small is drawn with fewer sides: still a solid disc of its full size.
TEST_P(RenderWorld, SmallSpheresKeepTheirOutline)
{
    for (const float distance : {1.2f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "at " << distance << " m");
        DrawList list = plainScene();
        // The light travels the way the camera looks, so the side of the sphere in view is the lit
        // one.
        list.environment.lightDirection = Vec3(0.0f, 0.0f, 1.0f);
        list.meshes.push_back(mesh(Primitive::Sphere, {0.0f, 0.0f, distance}, Vec3(1.0f), {0.9f, 0.2f, 0.2f, 1.0f}));
        const Extent e = extentOf(draw(list), kSky);
        // Pixels per metre at the sphere's depth, and the radius of its outline.
        const float scale = worldToScreen(list.camera, Vec3(1.0f, 0.0f, distance), kWidth, kHeight)->x -
                            worldToScreen(list.camera, Vec3(0.0f, 0.0f, distance), kWidth, kHeight)->x;
        // Sight lines touch a sphere in front of its centre, so its outline is wider than its
        // radius at the centre's depth. With radius 0.5 at distance 1.2 this is 0.5 * 1.2 /
        // sqrt(1.44 - 0.25), about 0.55, and at distance 3 about 0.507.
        const float radius = scale * distance * 0.5f / std::sqrt(distance * distance - 0.25f);
        EXPECT_NEAR(e.right - e.left + 1, 2.0f * radius, 0.08f * radius);
        EXPECT_NEAR(e.bottom - e.top + 1, 2.0f * radius, 0.08f * radius);
        const float disc = glm::pi<float>() * radius * radius;
        // The pixel count catches gaps or flattened sides that leave the extent unchanged.
        EXPECT_NEAR(e.count, disc, 0.08f * disc);
    }
}

// Meshes out of the camera's view (behind it, aside, past its far plane) are left out; one that
// only reaches into the view by its end is drawn.
TEST_P(RenderWorld, MeshesOutOfViewAreLeftOut)
{
    DrawList list = plainScene();
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 8.0f}, Vec3(1.0f), {0.9f, 0.2f, 0.2f, 1.0f}));
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, -8.0f}, Vec3(1.0f), {0.9f, 0.2f, 0.2f, 1.0f}));  // behind
    list.meshes.push_back(mesh(Primitive::Sphere, {40.0f, 0.0f, 8.0f}, Vec3(1.0f), {0.9f, 0.2f, 0.2f, 0.5f})); // aside
    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, list.camera.farClip + 10.0f}, Vec3(1.0f),
                               {0.9f, 0.2f, 0.2f, 1.0f})); // past the far plane
    // A long wall whose middle is far to the right but whose end reaches the middle of the view.
    list.meshes.push_back(mesh(Primitive::Box, {20.0f, 0.0f, 8.0f}, Vec3(40.0f, 1.0f, 1.0f), {0.2f, 0.2f, 0.9f, 1.0f}));
    const Image image = draw(list);
    // The see-through sphere is among the three, so culling has to cover blended meshes as well as
    // solid ones.
    EXPECT_EQ(renderer().stats().culledMeshes, 3);
    EXPECT_EQ(renderer().stats().meshBatches, 1) << "the two boxes in view, in one draw";
    // The wall reaches from x = 0 to 40 and its front face is at z = 7.5. The red box ends at x =
    // 0.5, so a point just right of x = 1 shows the wall alone.
    const Vec2 wallEnd = *worldToScreen(list.camera, Vec3(1.0f, 0.0f, 7.5f), kWidth, kHeight);
    const Rgb c = pixel(image, static_cast<int>(wallEnd.x) + 3, static_cast<int>(wallEnd.y));
    EXPECT_GT(c.b, c.r + 60) << "the wall's near end is drawn";
}

TEST_P(RenderWorld, ParticlesBlendOverTheWorldAndHideBehindMeshes)
{
    // A nearly black backdrop leaves room for added light to show before the channels reach 255.
    const Vec3 dark{0.05f, 0.05f, 0.1f};
    DrawList list = plainScene(dark);
    Particle smoke;
    smoke.position = {0.0f, 0.0f, 4.0f};
    smoke.size = 1.0f;
    smoke.colour = {1.0f, 0.0f, 0.0f, 1.0f};
    list.particles.push_back(smoke);
    // Same place and size as the smoke, so both meet in the centre pixel. Additive light leaves
    // the smoke's red in place and adds green to it.
    Particle spark = smoke;
    spark.colour = {0.0f, 1.0f, 0.0f, 0.8f};
    spark.blend = Blend::Additive;
    list.particles.push_back(spark);
    const Image image = draw(list);
    const Rgb centre = pixel(image, kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 150) << "additive light on top";
    EXPECT_TRUE(looksLike(image, kWidth / 2, 2, dark, 3)) << "soft round edge, small quad";

    DrawList blocked = plainScene(dark);
    blocked.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 5.0f}, Vec3(2.0f), {0.0f, 0.0f, 1.0f, 1.0f}));
    // The bare wall is measured first. The box ends at z = 6 and the particle moves to 10, so the
    // second picture must match it exactly.
    const Rgb wall = pixel(draw(blocked), kWidth / 2, kHeight / 2);
    smoke.position.z = 10.0f;
    blocked.particles.push_back(smoke);
    const Rgb behind = pixel(draw(blocked), kWidth / 2, kHeight / 2);
    EXPECT_EQ(behind.r, wall.r);
    EXPECT_EQ(behind.b, wall.b);
}

TEST_P(RenderWorld, FlaresGlowAtTheirScreenPointUnlessBehindTheCamera)
{
    const Vec3 dark{0.05f, 0.05f, 0.1f};
    DrawList list = plainScene(dark);
    Flare flare;
    flare.position = {3.0f, 2.0f, 10.0f};
    flare.size = 60.0f;
    flare.colour = {1.0f, 0.9f, 0.6f, 1.0f};
    list.flares.push_back(flare);
    const Image image = draw(list);
    // The same projection the tests use for meshes tells where the glow should be: right of and
    // above the middle for a point at x = 3, y = 2.
    const Vec2 at = *worldToScreen(list.camera, flare.position, kWidth, kHeight);
    EXPECT_GT(at.x, kWidth / 2.0f);
    EXPECT_LT(at.y, kHeight / 2.0f);
    const Rgb glow = pixel(image, static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_GT(glow.r, 200);
    EXPECT_TRUE(looksLike(image, 5, kHeight - 5, dark, 3));

    list.flares[0].position = {0.0f, 0.0f, -10.0f};
    // A tolerance of 3 lets even a faint glow count as drawn.
    const Extent e = extentOf(draw(list), dark, 3);
    EXPECT_TRUE(e.empty()) << e.count << " pixels lit by a flare behind the camera";
}

TEST_P(RenderWorld, LabelsWriteTextInTheWorldAndHideBehindMeshes)
{
    const Vec3 dark{0.05f, 0.05f, 0.1f};
    DrawList list = plainScene(dark);
    WorldLabel label;
    label.text = "GO!";
    label.position = {0.0f, 0.0f, 5.0f};
    label.height = 1.0f;
    label.bold = true;
    list.labels.push_back(label);
    const Extent e = extentOf(draw(list), dark);
    ASSERT_FALSE(e.empty());
    EXPECT_NEAR(e.centreX(), kWidth / 2.0f, 4.0f);
    EXPECT_NEAR(e.centreY(), kHeight / 2.0f, 6.0f);
    EXPECT_LT(e.right - e.left, kWidth / 2) << "about two units wide, five units away";

    list.meshes.push_back(mesh(Primitive::Box, {0.0f, 0.0f, 3.0f}, Vec3(3.0f), {0.0f, 0.0f, 1.0f, 1.0f}));
    const Image hidden = draw(list);
    // Scans the middle row of where the text stood in the first picture. The box in front is blue,
    // so low red means no letter shows through.
    for (int x = e.left; x <= e.right; ++x) {
        EXPECT_LT(pixel(hidden, x, static_cast<int>(e.centreY())).r, 60);
    }
}

// Runs the world tests once per API; without this line the TEST_P bodies above would not run.
INSTANTIATE_TEST_SUITE_P(Api, RenderWorld, ::testing::Values(GlApi::Desktop, GlApi::Es), apiParamName);

// ---- The interface ---------------------------------------------------------------------------

constexpr int kUiWidth = 200;
// Together with the width this differs from the world tests' frame, so draw() has to resize the
// target when moving between the suites.
constexpr int kUiHeight = 150;
// 0.1 is 25.5 in bytes and may land on 25 or 26; the tolerances of 2 and more used here take that
// in.
const Vec3 kBackground{0.1f, 0.1f, 0.1f};
const Vec3 kRed{1.0f, 0.0f, 0.0f};

UiRect rect(const ScreenRect& r, const Vec3& colour)
{
    UiRect item;
    item.rect = r;
    item.colour = Vec4(colour, 1.0f);
    return item;
}

// Draws interface items over an otherwise empty world. The frame is as large as the coordinates
// the items use, so one unit is one pixel and a rect's numbers name the pixels it covers.
class RenderUi : public RenderTest {
protected:
    Image drawUi(const std::vector<UiItem>& items)
    {
        DrawList list = plainScene(kBackground);
        list.ui = items;
        return draw(list, kUiWidth, kUiHeight);
    }

    // Every pixel is `colour` where `inside` says so and the background elsewhere.
    template <typename Inside>
    void expectOnly(const Image& image, const Vec3& colour, Inside inside)
    {
        // Counts the wrong pixels but describes only the first five, so that a badly wrong picture
        // does not flood the log. The && raises the count for mismatches alone.
        int wrong = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const bool in = inside(x, y);
                if (!looksLike(image, x, y, in ? colour : kBackground, 2) && ++wrong <= 5) {
                    ADD_FAILURE() << looksLike(image, x, y, in ? colour : kBackground, 2).message();
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_P(RenderUi, RectsCoverExactlyTheirPixels)
{
    // An inner rect, the whole frame, one touching the lower right corner, a single pixel, and one
    // that reaches to 220 by 170 and must be cut off at the frame's edge.
    const ScreenRect rects[] = {{10, 10, 50, 30}, {0, 0, kUiWidth, kUiHeight}, {150, 100, 50, 50}, {33, 47, 1, 1}, {190, 140, 30, 30}};
    for (const ScreenRect& r : rects) {
        SCOPED_TRACE(::testing::Message() << "rect " << r.x << "," << r.y << " " << r.width << "x" << r.height);
        const Image image = drawUi({rect(r, kRed)});
        // The right and bottom limits are left out: the rect at 10 with width 50 covers columns 10
        // to 59.
        expectOnly(image, kRed, [&](int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; });
    }
}

TEST_P(RenderUi, HorizontalFillShowsOnlyTheLeftPart)
{
    for (const float fill : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(::testing::Message() << "fill " << fill);
        UiRect bar = rect({20, 20, 100, 40}, kRed);
        bar.fill = fill;
        const Image image = drawUi({bar});
        // A fill of 0.25 on a width of 100 reaches columns 20 to 44, and a fill of 0 leaves the
        // background untouched.
        expectOnly(image, kRed, [&](int x, int y) { return x >= 20 && x < 20 + 100 * fill && y >= 20 && y < 60; });
    }
}

TEST_P(RenderUi, RadialFillGrowsClockwiseFromTheTop)
{
    struct Case {
        float fill;
        bool topRight, bottomRight, bottomLeft, topLeft;
    };
    for (const Case& c : {Case{0.25f, true, false, false, false}, Case{0.5f, true, true, false, false},
                          Case{0.75f, true, true, true, false}, Case{1.0f, true, true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << "fill " << c.fill);
        // The middle of the rect is (100, 75), and the four samples lie 25 pixels from it both
        // ways, one in the middle of each quarter.
        UiRect timer = rect({50, 25, 100, 100}, kRed);
        timer.fill = c.fill;
        timer.fillMethod = FillMethod::Radial;
        const Image image = drawUi({timer});
        EXPECT_EQ(looksLike(image, 125, 50, kRed, 2), c.topRight);
        EXPECT_EQ(looksLike(image, 125, 100, kRed, 2), c.bottomRight);
        EXPECT_EQ(looksLike(image, 75, 100, kRed, 2), c.bottomLeft);
        EXPECT_EQ(looksLike(image, 75, 50, kRed, 2), c.topLeft);
        // The sector starts exactly at the top: just left of it is empty unless the fill is whole.
        EXPECT_EQ(looksLike(image, 97, 30, kRed, 2), c.fill >= 1.0f);
        // Just right of the top comes first in the clockwise order, so even the smallest fill
        // covers it.
        EXPECT_TRUE(looksLike(image, 103, 30, kRed, 2));
    }
}

TEST_P(RenderUi, RoundedCornersAndBordersShapeTheRect)
{
    const Vec3 white{1.0f, 1.0f, 1.0f};
    UiRect panel = rect({40, 30, 120, 90}, kRed);
    panel.cornerRadius = 30.0f;
    panel.borderWidth = 4.0f;
    panel.borderColour = Vec4(white, 1.0f);
    const Image image = drawUi({panel});
    // The panel covers columns 40 to 159 and rows 30 to 119. The corner's circle of radius 30 is
    // centred on (70, 60), about 41 pixels from this sample, which is therefore cut away.
    EXPECT_TRUE(looksLike(image, 41, 31, kBackground, 2)) << "cut corner";
    EXPECT_TRUE(looksLike(image, 100, 75, kRed, 2));
    // The border takes the outer four pixels, columns 40 to 43 here and rows 116 to 119 at the
    // bottom; column 46 is past it.
    EXPECT_TRUE(looksLike(image, 41, 75, white, 2)) << "left border";
    EXPECT_TRUE(looksLike(image, 100, 118, white, 2)) << "bottom border";
    EXPECT_TRUE(looksLike(image, 46, 75, kRed, 2)) << "inside the border";
    EXPECT_TRUE(looksLike(image, 39, 75, kBackground, 2));
}

// A clear rect draws nothing of its own, but its border and its shadow still show.
TEST_P(RenderUi, AClearRectShowsItsBorderAndShadowOnly)
{
    const Vec3 grey{0.5f, 0.5f, 0.5f};
    const Vec3 white{1.0f, 1.0f, 1.0f};
    UiRect frame = rect({50, 30, 100, 60}, white);
    // The rgb stays white, so a fill that ignored alpha would stand out against the grey.
    frame.colour.w = 0.0f;
    EXPECT_TRUE(looksLike(drawUi({rect({0, 0, 200, 150}, grey), frame}), 100, 60, grey, 2)) << "nothing drawn";
    frame.borderWidth = 4.0f;
    frame.borderColour = Vec4(white, 1.0f);
    const Image framed = drawUi({rect({0, 0, 200, 150}, grey), frame});
    EXPECT_TRUE(looksLike(framed, 51, 60, white, 2)) << "the border";
    EXPECT_TRUE(looksLike(framed, 100, 60, grey, 2)) << "clear inside";
    frame.borderWidth = 0.0f;
    frame.shadow.colour = {0.0f, 0.0f, 0.0f, 0.6f};
    frame.shadow.offset = {0.0f, 8.0f};
    frame.shadow.blur = 6.0f;
    // The rect ends at row 89, and its shadow, moved down by 8, at row 97 before blurring. Row 94
    // is thus outside the rect but in the shadow, where bare grey would be about 128.
    EXPECT_LT(pixel(drawUi({rect({0, 0, 200, 150}, grey), frame}), 100, 94).r, 110) << "the shadow";
}

TEST_P(RenderUi, SpritesAreStretchedTintedAndCachedById)
{
    auto sprite = std::make_shared<Sprite>();
    sprite->id = "quarters";
    sprite->image.width = 2;
    sprite->image.height = 2;
    sprite->image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}; // red green / blue white
    // Sprite pixels are multiplied by the rect's colour, so white shows them unchanged.
    UiRect icon = rect({20, 20, 80, 80}, Vec3(1.0f));
    icon.sprite = sprite;
    const Image image = drawUi({icon});
    // Near the corners, where filtering reads one texel only.
    EXPECT_TRUE(looksLike(image, 25, 25, {1, 0, 0}, 2));
    EXPECT_TRUE(looksLike(image, 95, 25, {0, 1, 0}, 2));
    EXPECT_TRUE(looksLike(image, 25, 95, {0, 0, 1}, 2));
    EXPECT_TRUE(looksLike(image, 95, 95, {1, 1, 1}, 2));

    icon.colour = {0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_TRUE(looksLike(drawUi({icon}), 95, 95, {0.5f, 0.5f, 0.5f}, 2)) << "tinted";

    // A copy with the same id but all-white pixels: the picture must stay red until the texture is
    // forgotten, because the id and not the object is what the cache goes by.
    auto repainted = std::make_shared<Sprite>(*sprite);
    std::fill(repainted->image.rgba.begin(), repainted->image.rgba.end(), std::uint8_t{255});
    icon.colour = Vec4(1.0f);
    icon.sprite = repainted;
    EXPECT_TRUE(looksLike(drawUi({icon}), 25, 25, {1, 0, 0}, 2)) << "same id, the cached pixels";
    renderer().forgetTexture("quarters");
    EXPECT_TRUE(looksLike(drawUi({icon}), 25, 25, {1, 1, 1}, 2)) << "forgotten, so uploaded again";
    // The renderer lives on for later tests, so the cached texture is dropped here.
    renderer().forgetTexture("quarters");

    auto broken = std::make_shared<Sprite>();
    broken->id = "broken";
    broken->image.width = 4;
    broken->image.height = 4;
    // 4 by 4 pixels need 64 bytes and only 12 are given.
    broken->image.rgba.assign(12, 0);
    icon.sprite = broken;
    icon.colour = {0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_TRUE(looksLike(drawUi({icon}), 40, 40, {0, 1, 0}, 2)) << "pixels that don't match the size draw the plain colour";
}

TEST_P(RenderUi, ItemsDrawInListOrder)
{
    const Vec3 blue{0.0f, 0.0f, 1.0f};
    // The first rect covers 20 to 119 both ways and the second starts at 60, so (80, 70) lies in
    // both and shows whichever came last.
    const UiRect a = rect({20, 20, 100, 100}, kRed);
    const UiRect b = rect({60, 60, 100, 60}, blue);
    EXPECT_TRUE(looksLike(drawUi({a, b}), 80, 70, blue, 2));
    EXPECT_TRUE(looksLike(drawUi({b, a}), 80, 70, kRed, 2));

    UiText label;
    label.text = "XXX";
    label.rect = {20, 20, 100, 100};
    label.fontSize = 40.0f;
    label.colour = {0.0f, 1.0f, 0.0f, 1.0f};
    // The text comes first and the rect hides it; a single green pixel left over would fail the
    // check, so text may not be saved up and drawn after the rects.
    const Image covered = drawUi({label, a});
    expectOnly(covered, kRed, [](int x, int y) { return x >= 20 && x < 120 && y >= 20 && y < 120; });
}

TEST_P(RenderUi, ShadowsDarkenBelowPanelsAndText)
{
    const Vec3 grey{0.5f, 0.5f, 0.5f};
    UiRect panel = rect({50, 30, 100, 60}, Vec3(1.0f));
    EXPECT_TRUE(looksLike(drawUi({rect({0, 0, 200, 150}, grey), panel}), 100, 94, grey, 2)) << "no shadow asked for";
    panel.shadow.colour = {0.0f, 0.0f, 0.0f, 0.6f};
    panel.shadow.offset = {0.0f, 8.0f};
    panel.shadow.blur = 6.0f;
    const Image shaded = drawUi({rect({0, 0, 200, 150}, grey), panel});
    // Only the strip below the panel darkens: row 94 is within reach of the shifted shadow, while
    // row 130 is far past it and keeps the grey.
    EXPECT_LT(pixel(shaded, 100, 94).r, 110);
    EXPECT_TRUE(looksLike(shaded, 100, 60, Vec3(1.0f), 2)) << "the panel stays on top";
    EXPECT_TRUE(looksLike(shaded, 100, 130, grey, 2));

    UiText text;
    text.text = "III";
    text.rect = {0, 0, 200, 150};
    text.fontSize = 60.0f;
    text.bold = true;
    text.shadow.colour = {0.0f, 0.0f, 0.0f, 1.0f};
    text.shadow.offset = {4.0f, 4.0f};
    const Extent dark = extentOf(drawUi({rect({0, 0, 200, 150}, grey), text}), grey, 60);
    EXPECT_GT(dark.count, 50);
}

TEST_P(RenderUi, TextInksInsideItsRectAndNowhereElse)
{
    UiText text;
    text.text = "Hi 42";
    text.rect = {40, 50, 120, 50};
    text.fontSize = 24.0f;
    const Image image = drawUi({text});
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kUiHeight; ++y) {
        for (int x = 0; x < kUiWidth; ++x) {
            // The low limit of 8 also catches faint edge pixels, so not even the blur of a letter
            // may leave the rect. The extent below uses 60 to measure the solid ink.
            if (difference(pixel(image, x, y), kBackground) > 8) {
                const bool in = x >= 40 && x < 160 && y >= 50 && y < 100;
                ++(in ? inside : outside);
            }
        }
    }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
    // The rect's middle is at x = 40 + 60 = 100 and y = 50 + 25 = 75.
    const Extent e = extentOf(image, kBackground, 60);
    EXPECT_NEAR(e.centreX(), 100.0f, 3.0f) << "centred";
    EXPECT_NEAR(e.centreY(), 75.0f, 4.0f);
}

TEST_P(RenderUi, MeasuredWidthMatchesTheInk)
{
    for (const bool bold : {false, true}) {
        UiText text;
        text.text = "Measure me";
        text.rect = {10, 0, 190, 150};
        text.fontSize = 26.0f;
        text.bold = bold;
        // Aligned to the left, the ink starts near the rect's edge at 10, so its position and its
        // width can be checked separately.
        text.horizontal = HAlign::Left;
        const Extent e = extentOf(drawUi({text}), kBackground, 60);
        const float measured = renderer().measureText(text.text, text.fontSize, bold);
        // The allowance covers blank space beside the first and last letters, which leaves no ink.
        // Bold is measured too, as its letters have other widths.
        EXPECT_NEAR(static_cast<float>(e.right - e.left + 1), measured, 5.0f) << "bold " << bold;
        EXPECT_NEAR(static_cast<float>(e.left), 10.0f, 4.0f);
    }
}

TEST_P(RenderUi, RectsAndTextOfOneSizeShareOneDraw)
{
    std::vector<UiItem> items;
    // A label follows every fifth rect, so the list changes between rects and text again and
    // again. A count of 1 shows that such a change does not start a new draw.
    for (int i = 0; i < 100; ++i) {
        items.push_back(rect({static_cast<float>(i % 20) * 10.0f, static_cast<float>(i / 20) * 10.0f, 8, 8}, kRed));
        if (i % 5 == 0) {
            UiText label;
            label.text = "x" + std::to_string(i);
            label.rect = {0, static_cast<float>(i), 200, 20};
            label.fontSize = 16.0f;
            items.push_back(label);
        }
    }
    drawUi(items);
    EXPECT_EQ(renderer().stats().uiBatches, 1);

    // One-pixel sprites with different ids, so each needs its own texture.
    auto a = std::make_shared<Sprite>(Sprite{"a", Image{1, 1, {255, 0, 0, 255}}});
    auto b = std::make_shared<Sprite>(Sprite{"b", Image{1, 1, {0, 255, 0, 255}}});
    UiRect first = rect({0, 0, 10, 10}, Vec3(1.0f));
    first.sprite = a;
    UiRect second = first;
    second.sprite = b;
    // The order a, b, a must be kept on the screen, so the two uses of a cannot be joined across
    // b.
    drawUi({first, second, first});
    EXPECT_EQ(renderer().stats().uiBatches, 3) << "each change of sprite starts a draw";
    renderer().forgetTexture("a");
    renderer().forgetTexture("b");
}

TEST_P(RenderUi, ReadPixelsStartsAtTheTopRowAndCapturesShrink)
{
    // The red rect fills rows 0 to 9, so a picture read upside down would have it at the bottom.
    drawUi({rect({0, 0, kUiWidth, 10}, kRed)});
    const Image image = context().readPixels();
    EXPECT_TRUE(looksLike(image, 100, 0, kRed, 2));
    EXPECT_TRUE(looksLike(image, 100, 9, kRed, 2));
    EXPECT_TRUE(looksLike(image, 100, 10, kBackground, 2));
    // Works on the frame just drawn. Halving averages pairs of rows: rows 8 and 9 become row 4,
    // still red, and rows 10 and 11 become row 5, pure background.
    const Image half = context().captureScaled(0.5f);
    EXPECT_EQ(half.width, kUiWidth / 2);
    EXPECT_EQ(half.height, kUiHeight / 2);
    EXPECT_TRUE(looksLike(half, 50, 4, kRed, 2));
    EXPECT_TRUE(looksLike(half, 50, 5, kBackground, 2));
}

// Has its own suite name next to RenderWorld, so the contexts closed after that suite are opened
// again for this one.
INSTANTIATE_TEST_SUITE_P(Api, RenderUi, ::testing::Values(GlApi::Desktop, GlApi::Es), apiParamName);

} // namespace
} // namespace eng::gfx
