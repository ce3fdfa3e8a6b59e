/*
 * Simulates bursts of particles on game time. Enabling may start play, which throws a burst at
 * once; update then moves and removes particles before it advances the playing clock. Playing and
 * living are separate: when the duration runs out no new bursts come, but particles already thrown
 * live on, while stop clears them.
 */
#include "engine/visual/ParticleSystem.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Times end this close to their length, so that frame times adding up to it end them.
constexpr float kEndTolerance = 1e-4f;
} // namespace

void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t)
{
    t.field("count", &ParticleSystem::count)
        .field("color", &ParticleSystem::color)
        .field("size", &ParticleSystem::size)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speed", &ParticleSystem::speed)
        .field("gravity", &ParticleSystem::gravity)
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .state("playing", &ParticleSystem::playing_)
        .state("elapsed", &ParticleSystem::elapsed_)
        .op("Play", &ParticleSystem::play)
        .op("Stop", &ParticleSystem::stop);
}

void ParticleSystem::onEnable()
{
    if (playOnAwake) {
        play();
    }
}

// Particles of an earlier burst stay, since only the clock is reset here.
void ParticleSystem::play()
{
    playing_ = true;
    elapsed_ = 0.0f;
    burst();
}

void ParticleSystem::stop()
{
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::burst()
{
    // Directions spread evenly over the sphere along a golden-angle spiral.
    const Vec3 from = object().position();
    const int n = std::max(0, count);
    for (int i = 0; i < n; ++i) {
        // Equal steps in y cut the sphere into bands of equal area, and the half step keeps off
        // the poles: four particles get y = 0.75, 0.25, -0.25 and -0.75.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const float a = 2.39996323f * static_cast<float>(i);
        particles_.push_back({from, Vec3(r * std::cos(a), y, r * std::sin(a)) * speed, 0.0f});
    }
}

void ParticleSystem::update()
{
    const float dt = engine().deltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // Uses the velocity just changed by gravity, so a particle starts to fall in its first
        // update.
        p.position += p.velocity * dt;
    }
    const auto dead = [this](const Particle& p) { return p.age >= lifetime - kEndTolerance; };
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), dead), particles_.end());
    if (!playing_) {
        return;
    }
    elapsed_ += dt;
    // Without a positive length the loop below could never use up elapsed_. A looping system just
    // stays playing, with no further bursts.
    if (duration <= 0.0f) {
        playing_ = looping;
        return;
    }
    // A long frame may span several lengths: with duration 1, an elapsed 2.5 gives two bursts and
    // keeps 0.5, so the rhythm does not drift.
    while (elapsed_ >= duration - kEndTolerance && playing_) {
        if (looping) {
            elapsed_ -= duration;
            burst();
        } else {
            playing_ = false;
        }
    }
}

} // namespace eng
