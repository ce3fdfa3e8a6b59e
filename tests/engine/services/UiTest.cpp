/*
 * Checks the UI from pointer to effect: which element a point hits, which one gets the press, drag
 * and release, and what buttons, triggers, joysticks, hold buttons and sliders then do to
 * listeners, touch input, the store and other elements. Scenes come from inline JSON or are built
 * in code, and the tests feed the UI system points in pixels counted from the top left. Callbacks
 * write to one shared journal that take() reads and empties, so entries from an earlier step have
 * to be taken before the step under test. Touch button presses are checked after a frame has run.
 */
#include "engine/input/Input.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/HoldButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include "engine/services/ServiceTest.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace testing_support;
using eng::Vec2;
using Lines = std::vector<std::string>;

namespace {

// Notes the pointer events and clicks relayed to it.
class PointerLog : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<PointerLog>& t)
    {
        // The scene text calls these methods by the names given here, in the "method" field of a
        // trigger entry or a button call.
        t.op("Seen", &PointerLog::Seen).op("Clicked", &PointerLog::Clicked);
    }
    void Seen(const eng::PointerEventData& e)
    {
        // Indexed by the event's kind, so the order has to follow the enumerators of
        // PointerEventData::Kind. A kind added in the middle would shift the names, and one added
        // at the end would read past the array.
        static const char* names[] = {"PointerDown", "Drag", "EndDrag", "PointerUp", "PointerClick"};
        char where[64];
        // %g drops trailing zeros, so a position of (100, 100) is noted as "100,100", the form the
        // expected lines use.
        std::snprintf(where, sizeof where, " %g,%g", e.position.x, e.position.y);
        journal().push_back(names[static_cast<int>(e.kind)] + std::string(where));
    }
    void Clicked() { journal().push_back("click"); }
};

// A RectTransform placing an element at a rectangle (x, y from the top left) of its parent's, in
// pixels on a canvas of scale 1.
std::string placed(float x, float y, float w, float h)
{
    // The anchor and the pivot are both the top left corner, and anchoredPosition counts upwards,
    // which is why y is negated. So placed(500, 100, 200, 100) writes the position [500, -100] and
    // covers x 500 to 700 and y 100 to 200 on the screen. The text is one JSON object with no
    // comma after it, so callers add their own before the next component.
    char text[256];
    std::snprintf(text, sizeof text,
                  R"({"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],)"
                  R"( "anchoredPosition": [%g, %g], "sizeDelta": [%g, %g]})",
                  x, -y, w, h);
    return text;
}

class ServiceUi : public ServiceTest {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the one of the base class, so the service types have to be
        // registered by calling it here.
        ServiceTest::SetUpTestSuite();
        // Suite set-up can run more than once in a process, for example when gtest repeats the
        // tests. The flag keeps PointerLog from being added to the process-wide registry a second
        // time.
        static bool done = false;
        if (!done) {
            done = true;
            eng::TypeRegistry::get().add<PointerLog>("PointerLog");
        }
    }

    // The same size as the canvas reference, so the scale is 1 and the units in the scene text
    // equal pixels. Tests that need another scale set the size again.
    ServiceUi() { ui().setScreenSize(Vec2(800.0f, 600.0f)); }

    eng::UiSystem& ui() { return engine->system<eng::UiSystem>(); }
    eng::Input& in() { return engine->system<eng::Input>(); }
    std::string hit(Vec2 p)
    {
        eng::Object* o = ui().raycast(p);
        return o ? o->name() : "(nothing)";
    }
    Lines take()
    {
        // Copies before clearing, as the journal is shared by everything that notes to it.
        Lines out = journal();
        journal().clear();
        return out;
    }
};

// Covers a click from the first scene call to the last runtime listener. Calls run in the order
// they are listed, then the listeners in the order they were added, and a call or listener that
// fails is logged without stopping those after it.
TEST_F(ServiceUi, ButtonRunsSceneThenRuntimeListenersAndLogsBadCalls)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Target", "components": [{"type": "Recorder", "label": "T"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Play", "components": [)" + placed(0, 0, 100, 100) + R"(, {"type": "Image"}, {"type": "Button", "onClick": [
          {"target": "/Target", "component": "Recorder", "method": "PingInt", "arg": 1},
          {"target": "/Target", "component": "Nope", "method": "Ping"},
          {"target": "/Target", "component": "Recorder", "method": "Nope"},
          {"target": "/Missing", "component": "Recorder", "method": "Ping"},
          {"target": "/Target", "component": "Recorder", "method": "PingInt", "arg": "seven"},
          {"target": "/Target", "component": "Recorder", "method": "UseTarget"},
          {"target": "/Target", "component": "Recorder", "method": "PingInt", "arg": 2}
        ]}]}]}]})"));
    // The missing target is reported once while the scene loads, before any click, and the click
    // reports it again as call 3.
    EXPECT_TRUE(logHas("no object at '/Missing'"));
    auto& button = component<eng::Button>("/Canvas/Play");
    eng::Ref<eng::Object> empty;
    button.addListener([] { journal().push_back("runtime 1"); });
    // Using the empty reference fails inside the listener. That must be logged under the button's
    // name and still let "runtime 2" run.
    button.addListener([&empty] { empty->setActive(false); });
    button.addListener([] { journal().push_back("runtime 2"); });
    take();

    button.click();
    // Of the seven scene calls, 0, 5 and 6 leave a trace. Call 5 notes "before" and then fails on
    // its unset field, while 1 to 4 never reach the recorder. The log lines below number the calls
    // from 0.
    EXPECT_EQ(take(), (Lines{"T:PingInt 1", "T:before", "T:PingInt 2", "runtime 1", "runtime 2"}));
    EXPECT_TRUE(logHas("Button on /Canvas/Play onClick 1: call /Target Nope.Ping: no component 'Nope' on /Target"));
    EXPECT_TRUE(logHas("onClick 2: call /Target Recorder.Nope: Recorder has no operation 'Nope'"));
    EXPECT_TRUE(logHas("onClick 3: call /Missing Recorder.Ping: the target object is missing"));
    EXPECT_TRUE(logHas("onClick 4: call /Target Recorder.PingInt: the operation takes a number"));
    EXPECT_TRUE(logHas("MissingReference: Recorder on /Target: field 'target' is not set"));
    EXPECT_TRUE(logHas("MissingReference: Button on /Canvas/Play"));

    // The game goes on, and a press does nothing while the button cannot be pressed.
    frames(2);
    take();
    button.interactable = false;
    button.click();
    // Made pressable again first, so that the next click is held back by the inactive canvas above
    // the button and by nothing else.
    button.interactable = true;
    at("/Canvas").setActive(false);
    button.click();
    EXPECT_EQ(take(), Lines{});
}

// Checks the order in which elements are tried: a higher sortingOrder wins over the order in the
// scene, a later sibling over an earlier one, and a child over its parent. Inactive objects,
// disabled images and images with raycastTarget off let the point through to what lies behind
// them.
TEST_F(ServiceUi, PointerHitsTheTopmostActiveRaycastTarget)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
        {"name": "Popup", "components": [)" + placed(500, 200, 200, 100) + R"(, {"type": "Image"}]}]},
      {"name": "Main", "components": [{"type": "Canvas"}], "children": [
        {"name": "Back", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}], "children": [
          {"name": "Panel", "components": [)" + placed(100, 100, 300, 200) + R"(, {"type": "Image"}], "children": [
            {"name": "Label", "components": [)" + placed(0, 0, 300, 50) + R"(, {"type": "Text", "text": "Hello"}]},
            {"name": "Hidden", "active": false, "components": [)" + placed(50, 50, 50, 50) + R"(, {"type": "Image"}]},
            {"name": "Ghost", "components": [)" + placed(120, 50, 50, 50) + R"(, {"type": "Image", "raycastTarget": false}]},
            {"name": "Off", "components": [)" + placed(190, 50, 50, 50) + R"(, {"type": "Image", "enabled": false}]}]},
          {"name": "Sibling", "components": [)" + placed(350, 250, 200, 100) + R"(, {"type": "Image"}]}]}]}]})"));
    struct Case {
        Vec2 point;
        std::string expected;
    };
    // Positions add up through the parents: Hidden is at (50, 50) in a panel at (100, 100), so
    // (160, 160) lies in it but gives Panel while it is inactive. (375, 275) is in both Panel and
    // Sibling, and (525, 275) in both Sibling and Popup. The right edge is outside: x = 799 still
    // hits Back on a screen 800 wide, x = 800 hits nothing.
    const std::vector<Case> cases = {
        {{50, 50}, "Back"},      {{120, 110}, "Panel"},   {{160, 160}, "Panel"},   {{230, 160}, "Panel"},
        {{300, 160}, "Panel"},   {{375, 275}, "Sibling"}, {{525, 275}, "Popup"},   {{799, 599}, "Back"},
        {{800, 300}, "(nothing)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hit(c.point), c.expected) << c.point.x << "," << c.point.y;
    }

    // A text takes no hits until asked to, which is why (120, 110) gave Panel above and gives
    // Label from here on.
    component<eng::Text>("/Main/Back/Panel/Label").raycastTarget = true;
    at("/Main/Back/Panel/Hidden").setActive(true);
    component<eng::Image>("/Main/Back/Panel/Off").setEnabled(true);
    // Below the main canvas's 0, so the popup now lies behind Sibling and Back at (525, 275).
    component<eng::Canvas>("/Top").sortingOrder = -1;
    EXPECT_EQ(hit({120, 110}), "Label");
    EXPECT_EQ(hit({160, 160}), "Hidden");
    EXPECT_EQ(hit({300, 160}), "Off");
    EXPECT_EQ(hit({525, 275}), "Sibling");
    // Turning off the canvas component takes all its elements out of the search, though their
    // objects stay active. The popup comes through again, and where it does not reach there is
    // nothing.
    at("/Main").getComponent<eng::Canvas>()->setEnabled(false);
    EXPECT_EQ(hit({525, 275}), "Popup");
    EXPECT_EQ(hit({50, 50}), "(nothing)");
}

TEST_F(ServiceUi, TurnedElementsAreHitWhereTheyAreDrawnWithTheirChildren)
{
    // A 200 x 40 bar centred at (400, 300), turned 90 degrees counter-clockwise: it stands upright.
    // Its child sits at its right end, so it turns up above the centre.
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "ConstantPixelSize"}], "children": [
        {"name": "Bar", "rotation": [0, 0, 90], "components": [{"type": "RectTransform", "sizeDelta": [200, 40]}, {"type": "Image"}],
         "children": [
          {"name": "Tip", "components": [{"type": "RectTransform", "anchoredPosition": [80, 0], "sizeDelta": [20, 20]},
                                         {"type": "Image"}]}]}]}]})"));
    const eng::RectTransform& bar = component<eng::RectTransform>("/Canvas/Bar");
    const eng::ScreenTurn turn = bar.screenTurn(Vec2(800.0f, 600.0f));
    // (500, 300) is the middle of the bar's right end, 100 pixels from the centre. The quarter
    // turn takes it to 100 pixels above the centre, and since y grows downwards on the screen that
    // is 300 - 100 = 200.
    EXPECT_NEAR(turn.apply(Vec2(500.0f, 300.0f)).x, 400.0f, 1e-3f);
    EXPECT_NEAR(turn.apply(Vec2(500.0f, 300.0f)).y, 200.0f, 1e-3f);
    EXPECT_NEAR(turn.inverse().apply(turn.apply(Vec2(123.0f, 45.0f))).x, 123.0f, 1e-3f);

    EXPECT_EQ(hit({400, 300}), "Bar");
    // Upright, the bar covers x 380 to 420 and y 200 to 400. This point is 50 above the centre,
    // outside the 20 pixels the bar reached before the turn.
    EXPECT_EQ(hit({400, 250}), "Bar");
    EXPECT_EQ(hit({480, 300}), "(nothing)");  // inside the bar before the turn
    EXPECT_EQ(hit({400, 220}), "Tip");        // the child went up with its parent

    // A half turn puts the tip on the left.
    at("/Canvas/Bar").setLocalEulerAngles(eng::Vec3(0.0f, 0.0f, 180.0f));
    EXPECT_EQ(hit({320, 300}), "Tip");
    // After a half turn the bar lies flat again, from y 280 to 320, so the point that hit it when
    // it stood upright now misses.
    EXPECT_EQ(hit({400, 250}), "(nothing)");
}

// Follows single presses from down to up. The element pressed keeps the pointer until it is
// released or cancelled, wherever it moves. A click needs the press and the release on the same
// button, and a press that never dragged ends without an EndDrag.
TEST_F(ServiceUi, PressDragAndReleaseGoToThePressedElement)
{
    ASSERT_TRUE(loadJson(R"({"objects": [
      {"name": "Log", "components": [{"type": "PointerLog"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Pad", "components": [)" + placed(0, 0, 400, 600) + R"(, {"type": "Image"}, {"type": "EventTrigger", "entries": [
          {"kind": "PointerDown", "target": "/Log", "component": "PointerLog", "method": "Seen"},
          {"kind": "Drag", "target": "/Log", "component": "PointerLog", "method": "Seen"},
          {"kind": "EndDrag", "target": "/Log", "component": "PointerLog", "method": "Seen"},
          {"kind": "PointerUp", "target": "/Log", "component": "PointerLog", "method": "Seen"}]}]},
        {"name": "Play", "components": [)" + placed(500, 100, 200, 100) + R"(, {"type": "Image"}, {"type": "Button", "onClick": [
          {"target": "/Log", "component": "PointerLog", "method": "Clicked"}]}], "children": [
          {"name": "Icon", "components": [)" + placed(20, 20, 50, 50) + R"(, {"type": "Image"}]}]}]}]})"));
    // Empties the journal so that the lists below hold pointer events alone.
    take();
    auto& trigger = component<eng::EventTrigger>("/Canvas/Pad");
    // A listener added in code runs after the scene's entries of the same kind. The delta is the
    // move since the last event, not since the press: 200 - 100 = 100, then 600 - 200 = 400.
    trigger.addEntry(eng::PointerEventData::Kind::Drag, [](const eng::PointerEventData& e) {
        journal().push_back("runtime drag by " + std::to_string(static_cast<int>(e.delta.x)));
    });

    ui().pointerDown({100, 100});
    ui().pointerDrag({200, 150});
    ui().pointerDrag({600, 150});  // over the button: the drag stays with the pad
    ui().pointerUp({600, 150});
    // The up is delivered before the end of the drag, and the pad gets both although the pointer
    // is over the button by then.
    EXPECT_EQ(take(), (Lines{"PointerDown 100,100", "Drag 200,150", "runtime drag by 100", "Drag 600,150", "runtime drag by 400",
                             "PointerUp 600,150", "EndDrag 600,150"}));

    ui().pointerDown({530, 130});  // on the icon: the button above it takes the press
    // Released on the button but off the icon. It still clicks, because the button took the press
    // and not the icon that was hit.
    ui().pointerUp({650, 150});
    EXPECT_EQ(take(), Lines{"click"});

    ui().pointerDown({650, 150});  // released off the button: no click
    ui().pointerUp({100, 100});
    ui().pointerDown({100, 100});  // pressed elsewhere, released on the button: no click
    ui().pointerUp({650, 150});
    EXPECT_EQ(take(), (Lines{"PointerDown 100,100", "PointerUp 650,150"}));

    ui().pointerDown({650, 150});  // taken away by the system on the button: no click
    ui().pointerCancel();
    ui().pointerDown({100, 100});
    ui().pointerDrag({150, 120});
    ui().pointerCancel();  // an up where the pointer last was, then the end of the drag
    EXPECT_EQ(take(), (Lines{"PointerDown 100,100", "Drag 150,120", "runtime drag by 50", "PointerUp 150,120", "EndDrag 150,120"}));
    // After a cancel nothing is held, so a later press starts afresh.
    EXPECT_EQ(ui().pressed(), nullptr);

    component<eng::Button>("/Canvas/Play").interactable = false;
    ui().pointerDown({650, 150});
    ui().pointerUp({650, 150});
    EXPECT_EQ(take(), Lines{});

    // The scenario runner's way: events on a named object.
    component<eng::Button>("/Canvas/Play").interactable = true;
    eng::PointerEventData e;
    e.kind = eng::PointerEventData::Kind::PointerDown;
    // Naming the object skips the hit test, so the event needs no position. The icon handles no
    // press itself, so the down goes up to its button, and the up sent straight to the button
    // completes the click.
    ui().deliver(at("/Canvas/Play/Icon"), e);
    e.kind = eng::PointerEventData::Kind::PointerUp;
    ui().deliver(at("/Canvas/Play"), e);
    EXPECT_EQ(take(), Lines{"click"});
}

// Checks rectangles worked out in canvas units with y upwards against screen pixels with y
// downwards. For "bottom left" the position (10, 20) and size (100, 50) double to (20, 40) and
// (200, 100), so the lower edge is at 1200 - 40 = 1160 and the top at 1160 - 100 = 1060.
TEST_F(ServiceUi, RectCornersFollowAnchorsPivotsAndTheCanvasScale)
{
    ui().setScreenSize(Vec2(1600.0f, 1200.0f));
    eng::Scene& scene = engine->scene();
    eng::Object& root = scene.createObject("Canvas");
    root.addComponent<eng::Canvas>();  // 800 x 600 reference: 2 pixels per unit
    // Sets all five layout fields, so no case leans on a default of RectTransform. It returns a
    // reference because the table keeps the addresses of the objects.
    auto make = [&](const std::string& name, eng::Object& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                    Vec2 size) -> eng::Object& {
        eng::Object& o = scene.createObject(name, &parent);
        auto& rt = o.addComponent<eng::RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    };
    struct Case {
        eng::Object* object;
        eng::Rect expected;
    };
    // These two are made ahead of the table because later rows use them as parents.
    eng::Object& centre = make("centre", root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    eng::Object& scaled = make("scaled", root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    // Shrinks about the pivot, here the centre: 400 x 200 pixels become 200 x 100 at (700, 550).
    // The scale reaches children too, so the 20 units of "in scaled" come to 20 * 2 * 0.5 = 20
    // pixels.
    scaled.setLocalScale(eng::Vec3(0.5f, 0.5f, 1.0f));
    // Where the anchors span the parent, sizeDelta is added to that span: "margins" is 800 - 40 =
    // 760 units wide, which is 1520 pixels. Where both anchors are one point, it is the size
    // itself.
    const std::vector<Case> cases = {
        {&make("bottom left", root, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}), {20, 1060, 200, 100}},
        {&centre, {600, 500, 400, 200}},
        {&make("top right", root, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}), {1480, 20, 100, 100}},
        {&make("margins", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}), {40, 20, 1520, 1160}},
        {&make("bottom bar", root, {0, 0}, {1, 0}, {.5f, 0}, {0, 5}, {0, 30}), {0, 1130, 1600, 60}},
        {&make("pivot top left", root, {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 100}), {800, 600, 200, 200}},
        {&make("in centre", centre, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}), {620, 640, 40, 40}},
        {&scaled, {700, 550, 200, 100}},
        {&make("in scaled", scaled, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 20}), {700, 630, 20, 20}},
    };
    for (const Case& c : cases) {
        // Asked for directly, with no frame run since the objects were made, so the rectangle
        // cannot depend on a layout pass in the frame loop.
        const eng::Rect r = c.object->getComponent<eng::RectTransform>()->screenRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.object->name();
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.object->name();
        EXPECT_NEAR(r.w, c.expected.w, 1e-3) << c.object->name();
        EXPECT_NEAR(r.h, c.expected.h, 1e-3) << c.object->name();
    }
}

TEST_F(ServiceUi, CanvasScaleFactorModes)
{
    using C = eng::Canvas;
    struct Case {
        C::ScaleMode scale;
        C::MatchMode match;
        float matchWidthOrHeight;
        float expected;
    };
    // On 1920 x 1080 the width ratio is 1920 / 800 = 2.4 and the height ratio 1080 / 600 = 1.8. A
    // match of 0 takes the width, 1 the height, and 0.5 their geometric mean, about 2.08, not the
    // plain average of 2.1. Shrink takes the smaller ratio, so the whole reference area fits.
    const std::vector<Case> cases = {
        {C::ScaleMode::ScaleWithScreenSize, C::MatchMode::MatchWidthOrHeight, 0.0f, 2.4f},
        {C::ScaleMode::ScaleWithScreenSize, C::MatchMode::MatchWidthOrHeight, 1.0f, 1.8f},
        {C::ScaleMode::ScaleWithScreenSize, C::MatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.4f * 1.8f)},
        {C::ScaleMode::ScaleWithScreenSize, C::MatchMode::Shrink, 0.0f, 1.8f},
        {C::ScaleMode::ConstantPixelSize, C::MatchMode::Shrink, 0.0f, 1.0f},
    };
    // One canvas serves all the cases, so each row has to set all three fields. It belongs to no
    // object, and the screen size is passed in.
    C canvas;
    for (const Case& c : cases) {
        canvas.scaleMode = c.scale;
        canvas.screenMatchMode = c.match;
        canvas.matchWidthOrHeight = c.matchWidthOrHeight;
        EXPECT_NEAR(canvas.scaleFactor(Vec2(1920, 1080)), c.expected, 1e-4) << c.matchWidthOrHeight;
    }
}

TEST_F(ServiceUi, FillAmountAndSliderValueStayInRange)
{
    ASSERT_TRUE(loadJson(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [)" + placed(0, 0, 100, 10) + R"(, {"type": "Image", "fillAmount": 1.5, "fillMethod": "Radial"}]},
      {"name": "Fill", "components": [)" + placed(0, 0, 100, 10) + R"(]},
      {"name": "Loading", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100, "value": 250, "fillRect": "/Canvas/Fill"}]}]}]})"));
    auto& image = component<eng::Image>("/Canvas/Bar");
    // The scene asks for 1.5, so the limit holds for loaded values as well as for the setter.
    EXPECT_FLOAT_EQ(image.fillAmount, 1.0f);
    EXPECT_EQ(image.fillMethod, eng::Image::FillMethod::Radial);
    // NaN compares false with everything and can slip through an ordinary clamp, so it has its own
    // row here and in the slider's list. Both must turn it into 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto [in, out] : std::vector<std::pair<float, float>>{{-0.5f, 0.0f}, {0.3f, 0.3f}, {1.7f, 1.0f}, {nan, 0.0f}}) {
        image.setFillAmount(in);
        EXPECT_FLOAT_EQ(image.fillAmount, out) << in;
    }

    auto& slider = component<eng::Slider>("/Canvas/Loading");
    auto& fill = component<eng::RectTransform>("/Canvas/Fill");
    EXPECT_FLOAT_EQ(slider.value, 100.0f);
    // The loaded 250 was cut to the maximum of 100, and the fill already matches with no setValue
    // call.
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
    for (auto [in, out] : std::vector<std::pair<float, float>>{{45.0f, 45.0f}, {-3.0f, 0.0f}, {100.5f, 100.0f}, {nan, 0.0f}}) {
        slider.setValue(in);
        EXPECT_FLOAT_EQ(slider.value, out) << in;
        // The slider shows its value by moving the right anchor of the fill. With a range of 0 to
        // 100 a value of 45 puts it at 0.45 of the parent's width.
        EXPECT_FLOAT_EQ(fill.anchorMax.x, out / 100.0f) << in;
    }
}

// A wrong choice or a misspelt key makes the load return false, with a message that names the
// field or key, instead of falling back to a default.
TEST_F(ServiceUi, UnknownChoiceFailsTheSceneLoad)
{
    EXPECT_FALSE(loadJson(R"({"objects": [{"name": "Bar", "components": [{"type": "Image", "fillMethod": "Diagonal"}]}]})"));
    EXPECT_TRUE(logHas("fillMethod: expected one of Horizontal, Radial"));
    EXPECT_FALSE(loadJson(R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": [{"target": "/B", "methd": "X"}]}]}]})"));
    EXPECT_TRUE(logHas("call: unknown key 'methd'"));
}

// Follows the stick's value to the places it is written: the touch axes, the store keys and the
// knob. Writes happen when the pointer moves or the stick is let go or turned off, not on each
// frame, so other writers of the same axes are not overrun.
TEST_F(ServiceUi, JoystickWritesTouchAxesAndStoreKeys)
{
    ui().setScreenSize(Vec2(1600.0f, 1200.0f));  // canvas scale 2: full deflection is 200 pixels
    ASSERT_TRUE(loadJson(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Stick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [150, 150], "sizeDelta": [200, 200]},
        {"type": "Image"}, {"type": "OnScreenJoystick", "movementRange": 100, "knob": "/Canvas/Stick/Knob"}], "children": [
        {"name": "Knob", "components": [{"type": "RectTransform", "anchoredPosition": [5, 0], "sizeDelta": [60, 60]}, {"type": "Image"}]}]}]}]})"));
    auto& stick = component<eng::OnScreenJoystick>("/Canvas/Stick");
    auto& knob = component<eng::RectTransform>("/Canvas/Stick/Knob");
    eng::Store& store = engine->store();
    const Vec2 centre(300.0f, 900.0f);  // (150, 150) units from the bottom left, at 2 pixels per unit

    ui().pointerDown(centre + Vec2(100.0f, 0.0f));
    EXPECT_EQ(ui().pressed(), &at("/Canvas/Stick"));
    ui().pointerDrag(centre + Vec2(500.0f, -50.0f));  // far right, a quarter up
    frames(1);
    // 500 / 200 = 2.5 is cut to 1, and 50 pixels up give 50 / 200 = 0.25. The two axes are limited
    // one by one: limiting the length of the vector would have lowered y as well.
    EXPECT_FLOAT_EQ(stick.value().x, 1.0f);
    EXPECT_FLOAT_EQ(stick.value().y, 0.25f);
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(in().touchAxis("Vertical"), 0.25f);
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValX"), 1.0f);
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValY"), 0.25f);
    // The knob moves from where the scene put it, in canvas units: 5 + 1 * 100 = 105 across and 0
    // + 0.25 * 100 = 25 up.
    EXPECT_FLOAT_EQ(knob.anchoredPosition.x, 105.0f);
    EXPECT_FLOAT_EQ(knob.anchoredPosition.y, 25.0f);

    // Another writer of the axis (the keyboard, a script) holds until the stick moves again.
    in().setTouchAxis("Horizontal", -1.0f);
    frames(1);
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValX"), 1.0f);
    // The same point as before still counts as a move and writes the axis again, at once, without
    // waiting for a frame.
    ui().pointerDrag(centre + Vec2(500.0f, -50.0f));
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 1.0f);

    ui().pointerUp(centre + Vec2(500.0f, -50.0f));
    frames(1);
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(in().touchAxis("Vertical"), 0.0f);
    // The default of 9 tells a stored 0 from a key that was never written or has been removed.
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValX", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValY", 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(knob.anchoredPosition.x, 5.0f);

    // Turned off while deflected: back to 0.
    ui().pointerDown(centre + Vec2(-100.0f, 100.0f));
    frames(1);
    EXPECT_FLOAT_EQ(in().touchAxis("Vertical"), -0.5f);
    at("/Canvas/Stick").setActive(false);
    // Read without running a frame, so turning the stick off has to write the zeros itself.
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(store.getFloat("JoyStickValY", 9.0f), 0.0f);
}

TEST_F(ServiceUi, HoldButtonHoldsTheTouchButtonWhilePressed)
{
    ASSERT_TRUE(loadJson(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Jump", "components": [)" + placed(600, 400, 100, 100) + R"(, {"type": "Image"}, {"type": "HoldButton", "buttonName": "Jump"}]},
      {"name": "Sprint", "components": [)" + placed(700, 400, 100, 100) + R"(, {"type": "Image"}, {"type": "HoldButton", "buttonName": "Sprint"}]}]}]})"));
    ui().pointerDown({650, 450});
    frames(1);
    EXPECT_TRUE(in().touchButton("Jump"));
    EXPECT_TRUE(in().touchButtonDown("Jump"));
    EXPECT_FALSE(in().touchButton("Sprint"));
    ui().pointerDrag({750, 450});  // onto the other button: still holding the first
    frames(1);
    EXPECT_TRUE(in().touchButton("Jump"));
    EXPECT_FALSE(in().touchButton("Sprint"));
    ui().pointerUp({750, 450});
    frames(1);
    EXPECT_FALSE(in().touchButton("Jump"));

    ui().pointerDown({750, 450});
    frames(1);
    // The pointer is still down here. Disabling has to release the touch button, as no pointer up
    // reaches the test's scene.
    at("/Canvas/Sprint").setActive(false);
    frames(1);
    EXPECT_FALSE(in().touchButton("Sprint"));
}

// Uses two pointers at once to check that presses are kept by pointer number, so one finger's
// moves and release never reach the control held by another.
TEST_F(ServiceUi, EachPointerHoldsItsOwnControl)
{
    ASSERT_TRUE(loadJson(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Stick", "components": [)" + placed(0, 400, 200, 200) + R"(, {"type": "Image"}, {"type": "OnScreenJoystick", "movementRange": 100}]},
      {"name": "Jump", "components": [)" + placed(600, 400, 100, 100) + R"(, {"type": "Image"}, {"type": "HoldButton", "buttonName": "Jump"}]}]}]})"));
    ui().pointerDown({100, 500}, 0);
    ui().pointerDown({650, 450}, 1);
    EXPECT_EQ(ui().pressed(0), &at("/Canvas/Stick"));
    EXPECT_EQ(ui().pressed(1), &at("/Canvas/Jump"));
    // The stick's centre is (100, 500) and the scale is 1, so 100 pixels to the right is full
    // deflection.
    ui().pointerDrag({200, 500}, 0);
    ui().pointerDrag({900, 100}, 1);  // the other finger's slide moves nothing of the stick
    frames(1);
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 1.0f);
    EXPECT_TRUE(in().touchButton("Jump"));

    ui().pointerUp({900, 100}, 1);  // lifting one finger leaves the other's control held
    frames(1);
    EXPECT_FALSE(in().touchButton("Jump"));
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 1.0f);
    EXPECT_EQ(ui().pressed(1), nullptr);
    ui().pointerUp({200, 500}, 3);  // a pointer that never went down changes nothing
    EXPECT_EQ(ui().pressed(0), &at("/Canvas/Stick"));
    ui().pointerUp({200, 500}, 0);
    frames(1);
    EXPECT_FLOAT_EQ(in().touchAxis("Horizontal"), 0.0f);
}

// Two fingers on one button: it stays held while at least one of them is down, and a cancelled
// finger counts as lifted.
TEST_F(ServiceUi, HoldButtonStaysHeldUntilItsLastFingerLifts)
{
    ASSERT_TRUE(loadJson(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Sprint", "components": [)" + placed(600, 400, 200, 100) + R"(, {"type": "Image"}, {"type": "HoldButton", "buttonName": "Sprint"}]}]}]})"));
    ui().pointerDown({650, 450}, 0);
    ui().pointerDown({750, 450}, 1);
    ui().pointerUp({650, 450}, 0);
    frames(1);
    EXPECT_TRUE(in().touchButton("Sprint")) << "the second finger still holds it";
    ui().pointerCancel(1);
    frames(1);
    EXPECT_FALSE(in().touchButton("Sprint"));

    ui().pointerDown({650, 450}, 0);
    ui().pointerDown({750, 450}, 1);
    // Disabling forgets both fingers, though they are still down. If their later ups were counted,
    // two ups and one new press would come out below zero and the third finger would not hold the
    // button.
    at("/Canvas/Sprint").setActive(false);
    at("/Canvas/Sprint").setActive(true);
    ui().pointerUp({650, 450}, 0);
    ui().pointerUp({750, 450}, 1);
    ui().pointerDown({650, 450}, 2);
    frames(1);
    EXPECT_TRUE(in().touchButton("Sprint")) << "the ups of fingers from before it was disabled count for nothing";
    ui().pointerUp({650, 450}, 2);
    frames(1);
    EXPECT_FALSE(in().touchButton("Sprint"));
}

} // namespace
