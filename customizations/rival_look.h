#pragma once
// A rival's shadow (another player's lap picked on a board) painted in the look its
// owner saved, as the player's own car wears the player's: the shadow's tint stays
// only on the parts the owner left at the first free look.
#include "ghosts/shadow_cars_manager.h"

namespace Kestrix::Customizations {

ShadowTemplate RivalInOwnersLook(const RivalLap& lap);

}  // namespace Kestrix::Customizations
