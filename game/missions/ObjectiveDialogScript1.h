#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

namespace game {

// The objective dialog that opens a driving level: its OK shows the lives panel and the driving
// controls, takes the intro's hints off the HUD and starts the countdown.
class ObjectiveDialogScript1 : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ObjectiveDialogScript1>& t);

    eng::Ref<eng::Object> ObjectiveDialog;

    void ShowObjectiveDialog();
    void HideObjectiveDialog();
    void OkButtonClicked();
};

} // namespace game
