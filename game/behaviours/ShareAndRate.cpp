/*
 * Prepares the share text once on waking and serves the two buttons. A share click starts a
 * routine that waits for the end of the frame and then looks up the share facility, logging an
 * error if there is none or if it fails. Rating goes straight to a URL.
 */
#include "game/behaviours/ShareAndRate.h"

#include "engine/core/Engine.h"
#include "engine/ui/ShareSheet.h"
#include "game/menus/GameSettings.h"

namespace game {

void ShareAndRate::reflect(eng::TypeBuilder<ShareAndRate>& t)
{
    t.state("subject", &ShareAndRate::subject)
        .state("body", &ShareAndRate::body)
        .op("OnAndroidTextSharingClick", &ShareAndRate::OnAndroidTextSharingClick)
        .op("OniOSTextSharingClick", &ShareAndRate::OniOSTextSharingClick)
        .op("RateUs", &ShareAndRate::RateUs);
}

void ShareAndRate::awake()
{
    // Copied here once, so later changes to the settings do not reach the shared text.
    const GameSettings& settings = GameSettings::of(engine());
    subject = settings.title;
    body = settings.storePage();
}

void ShareAndRate::OnAndroidTextSharingClick()
{
    engine().log().info("Shaer it Working");
    startRoutine(ShareTextInAnroid());
}

eng::Routine ShareAndRate::ShareTextInAnroid()
{
    co_await eng::EndOfFrame{};
    eng::ShareSheet* sheet = engine().findSystem<eng::ShareSheet>();
    if (!sheet) {
        engine().log().error("ShareAndRate: this platform has no share facility");
        co_return;
    }
    std::string error;
    if (!sheet->share(subject, body, error)) {
        engine().log().error("ShareAndRate: " + error);
    }
}

// The market scheme is Android's, so the link opens in a store app there.
void ShareAndRate::RateUs() { engine().application().openUrl("market://details?id=" + engine().settings().packageIdentifier); }

} // namespace game
