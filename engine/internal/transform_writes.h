#pragma once
// Inside the engine: a count of local-scale writes to any transform, so a system can tell in
// O(1) that no shape changed since it last looked.

namespace engine {

unsigned TransformScaleWrites();

}  // namespace engine
