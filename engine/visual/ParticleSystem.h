#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/TypeRegistry.h"

#include <vector>

namespace eng {

// Bursts of particles from its object: play() throws `count` particles out evenly in all
// directions at `speed`; each lives `lifetime` seconds, falling with `gravity`. It plays for
// `duration` seconds of game time, then stops by itself; a looping one bursts again every
// `duration` until stop(). Particles move in the world, not with the object.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;
    };

    static void reflect(TypeBuilder<ParticleSystem>& t);

    int count = 20;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 0.25f;      // diameter, world units
    float lifetime = 1.0f;   // seconds
    float speed = 2.0f;      // world units per second
    float gravity = 0.0f;    // downward acceleration
    float duration = 1.0f;   // seconds
    bool looping = false;
    bool playOnAwake = true;

    // Starts again from the first burst.
    void play();
    // Stops playing and clears the particles.
    void stop();
    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void onEnable() override;
    void onDisable() override { stop(); }
    void update() override;

private:
    void burst();

    bool playing_ = false;
    float elapsed_ = 0.0f;
    std::vector<Particle> particles_;
};

} // namespace eng
