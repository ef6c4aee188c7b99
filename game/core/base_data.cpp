/*
 * Gives a data row's text id as a number.
 */
#include "game/core/base_data.h"

#include "game/core/utilities.h"

namespace game {

int BaseData::IdAsInt() const {
    return Utilities::StringToInt(id);
}

}  // namespace game
