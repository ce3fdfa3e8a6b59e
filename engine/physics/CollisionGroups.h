#pragma once
#include <cstdint>

// Broadphase groups and masks of every object in a PhysicsWorld (docs/physics.md has the table).
// Two objects meet when each one's group is in the other's mask.
namespace eng::collision {

// The group of rays, sweeps and overlap tests. It is bit 0 on purpose: Bullet's own ray callbacks
// (and so btDefaultVehicleRaycaster's wheel rays) use group 1 with every mask bit set.
inline constexpr int kQuery = 1 << 0;
inline constexpr int kStatic = 1 << 1;
inline constexpr int kDynamic = 1 << 2;
inline constexpr int kKinematic = 1 << 3;
inline constexpr int kVehicle = 1 << 4;
inline constexpr int kCharacter = 1 << 5;
inline constexpr int kTrigger = 1 << 6;

inline constexpr int kStaticMask = kQuery | kDynamic | kVehicle;
inline constexpr int kDynamicMask = kQuery | kStatic | kDynamic | kKinematic | kVehicle | kCharacter | kTrigger;
inline constexpr int kKinematicMask = kQuery | kDynamic | kVehicle | kTrigger;
inline constexpr int kVehicleMask = kQuery | kStatic | kDynamic | kKinematic | kVehicle | kCharacter | kTrigger;
inline constexpr int kCharacterMask = kQuery | kDynamic | kVehicle | kTrigger;
// No kQuery: rays, sweeps and wheel rays pass through triggers unless a query asks for them.
inline constexpr int kTriggerMask = kDynamic | kKinematic | kVehicle | kCharacter;

// What the character mover's sweeps stop at.
inline constexpr int kSolidGroups = kStatic | kDynamic | kKinematic | kVehicle | kCharacter;

} // namespace eng::collision

namespace eng {

inline constexpr int kLayerCount = 32;
// Raycasts, sphere casts and overlap tests skip this layer unless their mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultQueryMask = kAllLayers & ~(1u << kIgnoreRaycastLayer);

inline constexpr uint32_t layerBit(int layer) { return 1u << static_cast<uint32_t>(layer); }

} // namespace eng
