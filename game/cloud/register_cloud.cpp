#include "game/cloud/register_cloud.h"

#include "engine/reflect.h"
#include "game/cloud/cloud_manager.h"

namespace game {

void RegisterCloudTypes(engine::Registry& r) {
    engine::RegisterComponent<CloudManager>(r, "CloudManager");
}

}  // namespace game
