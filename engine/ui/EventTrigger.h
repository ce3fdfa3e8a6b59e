#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/EnumField.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/PointerReceiver.h"

#include <functional>
#include <vector>

namespace eng {

// Relays pointer events on its object to calls: scene entries, then runtime entries, of the
// event's kind, in order. The called operation may take the event (its pointer position).
//   "entries": [{"kind": "PointerDown", "target": "/Joy", "component": "Steer", "method": "Press"}]
class EventTrigger : public Component, public PointerReceiver {
public:
    using Kind = PointerEventData::Kind;
    struct Entry {
        Kind kind = Kind::PointerDown;
        PersistentCall call;
    };

    static void reflect(TypeBuilder<EventTrigger>& t);

    std::vector<Entry> entries;

    void addEntry(Kind kind, std::function<void(const PointerEventData&)> callback);
    void dispatch(const PointerEventData& event);

    // Takes the kinds it has entries for.
    bool receivesPointer(Kind kind) const override;
    void onPointer(const PointerEventData& event) override { dispatch(event); }

private:
    std::vector<std::pair<Kind, std::function<void(const PointerEventData&)>>> runtime_;
};

template <>
struct EnumNames<PointerEventData::Kind> {
    static constexpr bool known = true;
    static const std::vector<std::pair<PointerEventData::Kind, const char*>>& list();
};

template <>
struct FieldTraits<EventTrigger::Entry> {
    static constexpr FieldKind kind = FieldKind::Call;
    static const char* typeName() { return "pointer call"; }
    static Value toValue(const EventTrigger::Entry& v);
    static bool fromValue(EventTrigger::Entry&, const Value&) { return false; }
    static void load(EventTrigger::Entry& out, const nlohmann::json& j, LoadContext& ctx);
};

} // namespace eng
