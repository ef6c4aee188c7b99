#pragma once
// Inside the engine: a count of local-scale writes to any transform, so a system can tell in
// O(1) that no shape changed since it last looked; and the write counters of a chain of
// transforms, so a pose worked out through a hierarchy can be kept until a write changes it.

namespace engine {

class SceneObject;

unsigned TransformScaleWrites();

/// A count of every write that can change the screen other than the drawn components' own
/// fields (see drawn_state.h): transforms, rectangles, active flags, the hierarchy, components
/// enabled, disabled or destroyed. Reads never count.
unsigned SceneWrites();
void CountSceneWrite();

inline constexpr unsigned kChainMix = 0x9E3779B1u;

/// Mixes the write counters of an object and its ancestors: any write among them, or a move
/// to another parent, changes it, so an unchanged value means an unchanged pose. Mixed from
/// the root down, so a child's value follows from its parent's.
unsigned ChainVersion(const SceneObject& object);

}  // namespace engine
