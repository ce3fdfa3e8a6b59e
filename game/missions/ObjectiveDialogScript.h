#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// A level's objective dialog whose OK starts the countdown.
class ObjectiveDialogScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ObjectiveDialogScript>& t);

    eng::Ref<eng::Object> ObjectiveDialog;

    void ShowObjectiveDialog();
    void HideObjectiveDialog();
    void OkButtonClicked();
};

} // namespace game
