#pragma once
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TypeRegistry.h"

#include <utility>
#include <vector>

namespace eng {
class Image;
class Rigidbody;
} // namespace eng

namespace game {

// The fall detector: a vehicle that falls into its volume costs a life and is put back at the
// respawn pose; with no life left the player is offered one revive before the level fails.
class StuntFailScript : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<StuntFailScript>& t);

    // The revive of this level has been used.
    static bool isRevived;

    eng::Ref<eng::Image> failedimage;

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;

    void Respawn();
    void DoRevive();
    void Gameovershow();
    void show();

private:
    // The rotation a respawn gives the vehicle: the stored one, or the vehicle's start rotation
    // while none has been stored.
    eng::Quat respawnRotation(const eng::Object& vehicle) const;

    bool isgamefail = false;
    eng::Ref<eng::Rigidbody> rb;
    std::vector<std::pair<eng::Handle<eng::Object>, eng::Quat>> startRotations;
};

} // namespace game
