#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/TypeRegistry.h"

#include <string>

namespace game {

// A share button and a rate button: sharing hands the game's title and its store page to the
// platform's share facility at the end of the frame; rating opens the game's page in the store.
class ShareAndRate : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<ShareAndRate>& t);

    void awake() override;

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick() {}
    void RateUs();

private:
    eng::Routine ShareTextInAnroid();

    std::string subject;
    std::string body;
};

} // namespace game
