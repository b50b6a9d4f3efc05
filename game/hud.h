#pragma once
#include <string>
// Labels, bars, the match outcome and the survival respawn.
void drawHud();
// The result text chosen by the last drawHud, empty when none (tests).
const std::string& lastHudResult();
