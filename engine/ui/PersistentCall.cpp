/*
 * Loads a call described in the scene and later carries it out by name. load() resolves the target
 * path to an object, while the component and method are looked up at each invoke(). A call that
 * cannot be made is logged with its caller and description, and invoke() returns false.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/Engine.h"

namespace eng {

std::string PersistentCall::describe() const
{
    return (targetPath.empty() ? std::string("(no target)") : targetPath) + " " + component + "." + method;
}

bool PersistentCall::invoke(Engine& engine, const std::string& caller, const PointerEventData& event) const
{
    auto fail = [&](const std::string& why) {
        engine.log().error(caller + ": call " + describe() + ": " + why);
        return false;
    };
    Object* o = target.get();
    if (!o) {
        // The stored path tells a target that was never given from one whose object cannot be
        // found.
        return fail(targetPath.empty() ? "the target is not set" : "the target object is missing");
    }
    Component* c = o->getComponent(component);
    if (!c) {
        return fail("no component '" + component + "' on " + o->path());
    }
    const OperationInfo* op = c->type().operation(method);
    if (!op) {
        return fail(component + " has no operation '" + method + "'");
    }
    // Either number form passes for Int and for Float operations; only text or an absent argument
    // is refused. Operations of other kinds, such as those taking the event, are not checked here.
    const bool number = std::holds_alternative<int>(argument) || std::holds_alternative<double>(argument);
    if ((op->arg == ArgKind::Int || op->arg == ArgKind::Float) && !number) {
        return fail("the operation takes a number as \"arg\"");
    }
    if (op->arg == ArgKind::String && !std::holds_alternative<std::string>(argument)) {
        return fail("the operation takes text as \"arg\"");
    }
    engine.callOperation(*c, method, argument, event);
    // True means that the operation was found and called, not that it succeeded.
    return true;
}

void FieldTraits<PersistentCall>::load(PersistentCall& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_object()) {
        ctx.fail("expected a call {\"target\", \"component\", \"method\", \"arg\"}");
        return;
    }
    // Starts from defaults so that keys absent from the JSON do not keep values from an earlier
    // load.
    out = PersistentCall{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "target") {
            if (v.is_string()) {
                out.targetPath = v.get<std::string>();
                out.target.reset(ctx.resolve(out.targetPath));
            } else if (!v.is_null()) {
                // A null target is accepted and leaves the path empty, so the call loads but fails
                // when invoked.
                ctx.fail("call target: expected an object path");
            }
        } else if (key == "component" || key == "method") {
            if (!v.is_string() || v.get<std::string>().empty()) {
                ctx.fail("call " + key + ": expected a name");
                continue;
            }
            (key == "component" ? out.component : out.method) = v.get<std::string>();
        } else if (key == "arg") {
            int whole = 0;
            // Integers are tested before is_number(), which holds for them too: 3 is stored as an
            // int and 3.5 as a double, while 3000000000 is reported because it exceeds a 32-bit
            // int.
            if (v.is_number_integer() && !jsonInt(v, whole)) {
                ctx.fail("call arg: the whole number does not fit an int");
            } else if (v.is_number_integer()) {
                out.argument = whole;
            } else if (v.is_number()) {
                out.argument = v.get<double>();
            } else if (v.is_string()) {
                out.argument = v.get<std::string>();
            } else {
                ctx.fail("call arg: expected a number or text");
            }
        } else {
            ctx.fail("call: unknown key '" + key + "' (target, component, method, arg)");
        }
    }
    // The loop sees only the keys that are present, so absent names need this separate check.
    if (!j.contains("component") || !j.contains("method")) {
        ctx.fail("call: \"component\" and \"method\" are required");
    }
}

} // namespace eng
