/*
 * Passes each pointer event to the calls registered for its kind, and reads those registrations
 * from the scene. onPointer() leads to dispatch(), which goes through the scene entries before the
 * runtime ones, while receivesPointer() answers from the same two lists.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/Engine.h"

namespace eng {

void EventTrigger::reflect(TypeBuilder<EventTrigger>& t) { t.field("entries", &EventTrigger::entries); }

void EventTrigger::addEntry(Kind kind, std::function<void(const PointerEventData&)> callback)
{
    runtime_.emplace_back(kind, std::move(callback));
}

void EventTrigger::dispatch(const PointerEventData& event)
{
    Engine& e = engine();
    // Works on copies, since a called operation may change either list, for instance through
    // addEntry(); the change is seen by the next event.
    const std::vector<Entry> scene = entries;
    const auto runtime = runtime_;
    const std::string caller = typeName() + " on " + object().path() + " entry";
    for (size_t i = 0; i < scene.size(); ++i) {
        if (scene[i].kind == event.kind) {
            // The number is the position in the whole list, counting entries of other kinds, so it
            // matches the scene's order.
            scene[i].call.invoke(e, caller + " " + std::to_string(i), event);
        }
    }
    for (const auto& entry : runtime) {
        if (entry.first == event.kind) {
            e.guarded(*this, "pointer entry", [&] { entry.second(event); });
        }
    }
}

// Searches both lists at each query, so an entry added at run time makes its kind count at once.
bool EventTrigger::receivesPointer(Kind kind) const
{
    for (const Entry& entry : entries) {
        if (entry.kind == kind) {
            return true;
        }
    }
    for (const auto& [k, callback] : runtime_) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

const std::vector<std::pair<PointerEventData::Kind, const char*>>& EnumNames<PointerEventData::Kind>::list()
{
    using K = PointerEventData::Kind;
    static const std::vector<std::pair<K, const char*>> names = {
        {K::PointerDown, "PointerDown"}, {K::Drag, "Drag"},
        {K::EndDrag, "EndDrag"},         {K::PointerUp, "PointerUp"},
        {K::PointerClick, "PointerClick"},
    };
    return names;
}

Value FieldTraits<EventTrigger::Entry>::toValue(const EventTrigger::Entry& v)
{
    return valueToString(FieldTraits<PointerEventData::Kind>::toValue(v.kind)) + " " + v.call.describe();
}

void FieldTraits<EventTrigger::Entry>::load(EventTrigger::Entry& out, const nlohmann::json& j, LoadContext& ctx)
{
    if (!j.is_object() || !j.contains("kind")) {
        ctx.fail("expected an entry {\"kind\", \"target\", \"component\", \"method\"}");
        return;
    }
    FieldTraits<PointerEventData::Kind>::load(out.kind, j.at("kind"), ctx);
    nlohmann::json call = j;
    // The call loader reports any key it does not know, so "kind" is taken out of a copy before
    // the rest is handed over.
    call.erase("kind");
    FieldTraits<PersistentCall>::load(out.call, call, ctx);
}

} // namespace eng
