/*
 * Carries out scenario lines against a running engine. runLine picks the action from the first
 * word and hands the longer commands to helpers, which resolve names through the designator
 * methods and read state through query. Problems take two routes: a command that is malformed or
 * cannot be done goes to fail, while an expectation that does not hold is only counted and
 * printed. The time step dt_ and the current line number are kept in the session between calls.
 */
#include "app/scenario/ScenarioSession.h"

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace scenario {

// Needs at least one word, since words[0] is read unchecked. The line number is stored first
// because expectCommand prints it in its failure message. Code after a call to fail relies on that
// call not returning.
void Session::runLine(const std::vector<Word>& words, int line)
{
    line_ = line;
    const std::string& cmd = words[0].text;
    if (settings_.verbose) {
        out_ << file_.string() << ":" << line << ": " << joined(words, 0, words.size()) << "\n";
    }
    if (cmd == "store") {
        storeCommand(words);
    } else if (cmd == "boot") {
        need(words, 1);
        // Counted before the load, so that a failure message can quote the log from this point on
        // instead of from the start of the run.
        const size_t logged = engine_->log().lines().size();
        if (!engine_->loadSceneNow(0)) {
            fail("boot: the first scene of the scene list did not load" + logSince(logged));
        }
    } else if (cmd == "scene") {
        need(words, 2);
        const size_t logged = engine_->log().lines().size();
        if (!engine_->loadSceneNow(words[1].text)) {
            fail("scene " + words[1].text + ": the scene did not load" + logSince(logged));
        }
    } else if (cmd == "scene-file") {
        need(words, 2);
        // Resolved against the scenario file's own folder, so the result does not depend on the
        // working directory when the file was given by an absolute path.
        const auto path = file_.parent_path() / words[1].text;
        if (!std::filesystem::exists(path)) {
            fail("scene-file: no file " + path.string());
        }
        const size_t logged = engine_->log().lines().size();
        if (!engine_->loadSceneFileNow(path)) {
            fail("scene-file " + path.string() + ": the scene did not load" + logSince(logged));
        }
    } else if (cmd == "frames") {
        if (words.size() < 2 || words.size() > 3) {
            fail("usage: frames N [DT]");
        }
        const long long n = integer(words[1]);
        if (words.size() == 3) {
            const double dt = number(words[2]);
            // Tested after narrowing to float: 1e-60 is above 0 as a double but becomes 0 as a
            // float. Writing the test as a negation also turns away NaN, for which the comparison
            // is false.
            if (!(static_cast<float>(dt) > 0.0f)) {
                fail("frames: the time step must be above 0, got '" + words[2].text + "'");
            }
            // Stays in force for later frames and seconds commands until another DT is given.
            dt_ = static_cast<float>(dt);
        }
        for (long long i = 0; i < n; ++i) {
            engine_->frame(dt_);
        }
    } else if (cmd == "seconds") {
        need(words, 2);
        const double s = number(words[1]);
        double passed = 0.0;
        // Runs whole frames until their sum reaches s: 0.9 seconds with a step of 0.25 takes four
        // frames and so 1.0 second. The slack of 1e-9 keeps a tiny rounding shortfall in the sum
        // from adding one more frame.
        while (passed < s - 1e-9) {
            engine_->frame(dt_);
            passed += dt_;
        }
    } else if (cmd == "click") {
        need(words, 2);
        Target t = object(words[1].text);
        // An inactive target is an error here, unlike in contactCommand, because the click is sent
        // straight to the button component.
        if (!t.object->activeInHierarchy()) {
            fail("click: " + words[1].text + " is not active in the hierarchy");
        }
        auto* button = t.object->getComponent<eng::Button>();
        if (!button) {
            fail("click: " + words[1].text + " has no button");
        }
        button->click();
    } else if (cmd == "call") {
        if (words.size() < 3 || words.size() > 4) {
            fail("usage: call COMP OP [ARG]");
        }
        eng::Component* c = component(words[1].text);
        // Looked up before the call so that a misspelt operation stops the line with a clear
        // message.
        if (!c->type().operation(words[2].text)) {
            fail("call: " + c->typeName() + " has no operation '" + words[2].text + "'");
        }
        // Stays a default value when no ARG is given.
        eng::Value arg;
        if (words.size() == 4) {
            arg = toEngineValue(parseLiteral(words[3]));
        }
        engine_->callOperation(*c, words[2].text, arg);
    } else if (cmd == "set") {
        need(words, 3);
        setField(words[1].text, words[2]);
    } else if (cmd == "timescale") {
        need(words, 2);
        const double scale = number(words[1]);
        // The upper bound keeps the conversion to float below within range; 0 is accepted.
        if (scale < 0.0 || scale > std::numeric_limits<float>::max()) {
            fail("timescale: expected 0 or more, got '" + words[1].text + "'");
        }
        engine_->setTimeScale(static_cast<float>(scale));
    } else if (cmd == "key") {
        need(words, 3);
        auto key = eng::keyFromName(words[2].text);
        if (!key) {
            fail("key: unknown key name '" + words[2].text + "'");
        }
        // The state comes before the name, as in "key down NAME"; button uses the same order,
        // while the axis commands put the name first.
        input().setKey(*key, upDown(words[1].text, "key"));
    } else if (cmd == "axis") {
        need(words, 3);
        input().setTouchAxis(words[1].text, static_cast<float>(number(words[2])));
    } else if (cmd == "device-axis") {
        need(words, 3);
        input().setDeviceAxis(words[1].text, static_cast<float>(number(words[2])));
    } else if (cmd == "button") {
        need(words, 3);
        input().setTouchButton(words[2].text, upDown(words[1].text, "button"));
    } else if (cmd == "tilt") {
        need(words, 2);
        input().setAcceleration(static_cast<float>(number(words[1])));
    } else if (cmd == "pointer") {
        pointerCommand(words);
    } else if (cmd == "enter" || cmd == "stay" || cmd == "exit" || cmd == "hit") {
        need(words, 3);
        contactCommand(cmd, object(words[1].text).object, object(words[2].text).object);
    } else if (cmd == "place") {
        need(words, 3);
        Target t = object(words[1].text);
        const Literal v = parseLiteral(words[2]);
        const eng::Vec3* p = std::get_if<eng::Vec3>(&v);
        if (!p) {
            fail("place: expected a position x,y,z");
        }
        t.object->setPosition(*p);
    } else if (cmd == "orient" || cmd == "push") {
        need(words, 3);
        const Literal v = parseLiteral(words[2]);
        const eng::Vec3* p = std::get_if<eng::Vec3>(&v);
        if (!p) {
            fail(cmd + ": expected a vector x,y,z");
        }
        // orient works on any object, but push needs a rigid body and sets its velocity to the
        // vector instead of adding to it.
        if (cmd == "orient") {
            object(words[1].text).object->setEulerAngles(*p);
        } else {
            serviceComponent<eng::Rigidbody>(words[1].text, "rigid body")->setVelocity(*p);
        }
    } else if (cmd == "expect") {
        expectCommand(words);
    } else if (cmd == "print") {
        if (words.size() < 2) {
            fail("usage: print QUERY");
        }
        // query moves end past the words it consumes. Starting at 1 skips the command word, and
        // anything left between end and the last word is an error.
        size_t end = 1;
        const Literal v = query(words, end);
        if (end != words.size()) {
            fail("print: unexpected words after the query");
        }
        out_ << joined(words, 1, end) << " = " << literalToString(v) << "\n";
    } else if (cmd == "screenshot") {
        need(words, 2);
        // This callback is optional, so it must be tested before the call.
        if (!settings_.screenshot) {
            fail("screenshot: this build has no renderer");
        }
        std::string error;
        if (!settings_.screenshot(*engine_, file_.parent_path() / words[1].text, error)) {
            fail("screenshot: " + error);
        }
    } else {
        fail("unknown command '" + cmd + "'");
    }
}

// Converts the word according to the kind of the field, then writes it to the field or to one list
// entry. fieldDesignator has already checked the index, so k is -1 exactly when the field is not a
// list.
void Session::setField(const std::string& d, const Word& valueWord)
{
    eng::Component* c;
    const eng::FieldInfo* f;
    long long k;
    fieldDesignator(d, c, f, k);
    const Literal l = parseLiteral(valueWord);
    eng::Value v;
    // A reference field takes an object designator, and even a component reference is set through
    // a handle to the object. The none literal skips this branch and reaches the last one, which
    // passes it on as an engine value.
    if ((f->kind == eng::FieldKind::ObjectRef || f->kind == eng::FieldKind::ComponentRef) &&
        !std::holds_alternative<None>(l)) {
        v = eng::Handle<eng::Object>(object(valueWord.text).object);
    } else if (f->kind == eng::FieldKind::Float || f->kind == eng::FieldKind::Int) {
        double n;
        if (!asNumber(l, n)) {
            fail("set " + d + ": expected a number, got '" + valueWord.text + "'");
        }
        // The whole-number test and the range test both come before the cast, because converting a
        // double outside the range of int is undefined. So 2.5 and 2147483648 are refused.
        if (f->kind == eng::FieldKind::Int && std::floor(n) != n) {
            fail("set " + d + ": expected a whole number, got '" + valueWord.text + "'");
        }
        if (f->kind == eng::FieldKind::Int
            && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())) {
            fail("set " + d + ": " + valueWord.text + " does not fit a 32-bit int");
        }
        v = f->kind == eng::FieldKind::Int ? eng::Value(static_cast<int>(n)) : eng::Value(n);
    } else if (f->kind == eng::FieldKind::String || f->kind == eng::FieldKind::Asset) {
        // Uses the word as written, not its parsed form, so 42 is stored as the text "42". The
        // none literal empties an asset field, but in a string field it is ordinary text.
        v = std::holds_alternative<None>(l) && f->kind == eng::FieldKind::Asset ? eng::Value() : eng::Value(valueWord.text);
    } else {
        v = toEngineValue(l);
    }
    const bool ok = k >= 0 ? f->setAt(*c, static_cast<size_t>(k), v) : f->set(*c, v);
    if (!ok) {
        fail("set " + d + ": '" + valueWord.text + "' does not fit a field of type " + f->typeName);
    }
}

// Each accepted form returns on its own; any other word count, subcommand or type name falls
// through to the usage message at the end.
void Session::storeCommand(const std::vector<Word>& words)
{
    if (words.size() == 2 && words[1].text == "clear") {
        engine_->store().deleteAll();
        return;
    }
    if (words.size() == 5 && words[1].text == "set") {
        const std::string& key = words[2].text;
        if (words[3].text == "int") {
            const Literal l = parseLiteral(words[4]);
            const long long* i = std::get_if<long long>(&l);
            if (!i) {
                fail("store set: expected a whole number, got '" + words[4].text + "'");
            }
            // Checked on the 64-bit value, since after the cast an oversized number could no
            // longer be told from a valid one.
            if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) {
                fail("store set: " + words[4].text + " does not fit a 32-bit int ("
                     + std::to_string(std::numeric_limits<int>::min()) + " to "
                     + std::to_string(std::numeric_limits<int>::max()) + ")");
            }
            engine_->store().setInt(key, static_cast<int>(*i));
            return;
        }
        if (words[3].text == "float") {
            engine_->store().setFloat(key, static_cast<float>(number(words[4])));
            return;
        }
    }
    fail("usage: store clear | store set KEY int N | store set KEY float X");
}

// Expects "pointer KIND OBJECT X Y". The event goes directly to the named object, so the position
// is only data carried with it and does not choose the target.
void Session::pointerCommand(const std::vector<Word>& words)
{
    need(words, 5);
    eng::PointerEventData e;
    const std::string& kind = words[1].text;
    if (kind == "down") {
        e.kind = eng::PointerEventData::Kind::PointerDown;
    } else if (kind == "drag") {
        e.kind = eng::PointerEventData::Kind::Drag;
    } else if (kind == "up") {
        e.kind = eng::PointerEventData::Kind::PointerUp;
    } else {
        fail("pointer: expected down, drag or up, got '" + kind + "'");
    }
    Target t = object(words[2].text);
    e.position = eng::Vec2(static_cast<float>(number(words[3])), static_cast<float>(number(words[4])));
    engine_->system<eng::UiSystem>().deliver(*t.object, e);
}

// Delivers a contact between two objects without any movement or overlap test. cmd must be enter,
// stay, exit or hit, as runLine ensures; the phase choice below treats whatever is not enter or
// stay as exit.
void Session::contactCommand(const std::string& cmd, eng::Object* a, eng::Object* b)
{
    // An inactive object on either side makes the command do nothing, and this is not reported.
    // The test comes before the collider check, so an inactive object without a collider is no
    // error either.
    if (!a->activeInHierarchy() || !b->activeInHierarchy()) {
        return;
    }
    auto* ca = a->getComponent<eng::Collider>();
    auto* cb = b->getComponent<eng::Collider>();
    if (!ca || !cb) {
        fail(cmd + ": both objects need a collider (" + a->path() + ", " + b->path() + ")");
    }
    if (cmd == "hit") {
        eng::deliverCollision(*ca, *cb);
        return;
    }
    const eng::TriggerPhase phase = cmd == "enter" ? eng::TriggerPhase::Enter
                                    : cmd == "stay" ? eng::TriggerPhase::Stay
                                                    : eng::TriggerPhase::Exit;
    eng::deliverTrigger(phase, *ca, *cb);
}

// Tries the operators in order: text search, closeness, numeric comparison, then plain equality.
// Pairs that an operator cannot handle give false instead of an error.
bool Session::compare(const Literal& actual, const std::string& op, const Literal& expected, double tolerance)
{
    double a = 0.0;
    double e = 0.0;
    // Both sides go through double, so a whole 3 equals 3.0 even though the literals are of
    // different kinds.
    const bool numbers = asNumber(actual, a) && asNumber(expected, e);
    if (op == "contains" || op == "lacks") {
        // Both sides are turned into text first, so the search also works on values that are not
        // strings.
        const std::string hay = literalToString(actual);
        const std::string needle = literalToString(expected);
        const bool has = hay.find(needle) != std::string::npos;
        return op == "contains" ? has : !has;
    }
    if (op == "~") {
        if (numbers) {
            return std::abs(a - e) <= tolerance;
        }
        const auto* va = std::get_if<eng::Vec3>(&actual);
        const auto* ve = std::get_if<eng::Vec3>(&expected);
        if (va && ve) {
            // Each axis is checked by itself, not the distance: with a tolerance of 0.5, a
            // difference of (0.5, 0.5, 0.5) passes although the points are about 0.87 apart.
            return std::abs(va->x - ve->x) <= tolerance && std::abs(va->y - ve->y) <= tolerance &&
                   std::abs(va->z - ve->z) <= tolerance;
        }
        return false;
    }
    if (numbers) {
        if (op == "==") return a == e;
        if (op == "!=") return a != e;
        if (op == "<") return a < e;
        if (op == "<=") return a <= e;
        if (op == ">") return a > e;
        if (op == ">=") return a >= e;
    }
    if (op == "==" || op == "!=") {
        bool same;
        const auto* va = std::get_if<eng::Vec3>(&actual);
        const auto* ve = std::get_if<eng::Vec3>(&expected);
        if (va && ve) {
            same = *va == *ve;
        } else if (actual.index() == expected.index()) {
            // Literals of different kinds are unequal, so != holds for them and == does not.
            same = actual == expected;
        } else {
            same = false;
        }
        return op == "==" ? same : !same;
    }
    // Reached by the ordering operators when a side is not a number, so "<" on text makes the
    // expectation fail.
    return false;
}

// Reads "expect QUERY OP VALUE", with an optional "within T" after the ~ operator. A mismatch adds
// to result_.failed and returns normally, whereas bad syntax goes to fail.
void Session::expectCommand(const std::vector<Word>& words)
{
    size_t i = 1;
    const Literal actual = query(words, i);
    // Marks the operator's position, so the failure message can print the query before it and the
    // expected words after it.
    const size_t queryEnd = i;
    if (i >= words.size()) {
        fail("expect: missing operator");
    }
    const std::string op = words[i++].text;
    static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "~", "contains", "lacks"};
    bool known = false;
    for (const char* o : ops) {
        // Checked against the full list here because compare would answer false for an unknown
        // operator, and a typing error would look like a failed expectation.
        known = known || op == o;
    }
    if (!known) {
        fail("expect: unknown operator '" + op + "'");
    }
    if (i >= words.size()) {
        fail("expect: missing value");
    }
    const Word valueWord = words[i++];
    double tolerance = 0.001;
    if (i < words.size()) {
        // Exactly two more words are allowed, "within" and the tolerance.
        if (op != "~" || words[i].text != "within" || i + 2 != words.size()) {
            fail("expect: unexpected words after the value");
        }
        tolerance = number(words[i + 1]);
        i += 2;
    }
    // The none and absent literals keep their kind even against a text result, so they stay
    // distinct from any text.
    Literal expected = parseLiteral(valueWord);
    // Text queries compare with the value's text as written ("expect text X == 42").
    if (std::holds_alternative<std::string>(actual) && !std::holds_alternative<None>(expected) &&
        !std::holds_alternative<Absent>(expected)) {
        expected = valueWord.text;
    }
    if (compare(actual, op, expected, tolerance)) {
        ++result_.passed;
        return;
    }
    ++result_.failed;
    out_ << "FAIL " << file_.string() << ":" << line_ << ": " << joined(words, 1, queryEnd) << ": expected " << op << " "
         << joined(words, queryEnd + 1, words.size()) << ", got " << literalToString(actual) << "\n";
}

} // namespace scenario
