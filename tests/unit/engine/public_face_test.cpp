// What a manager header brings into every file that includes it: the engine's public face,
// without the JSON library (this file fails to compile if it comes back).
#include "game/foundations/base_manager.h"

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
#error "a manager header pulls in the whole JSON library"
#endif
