#pragma once
// Labels, bars, the match outcome and the survival respawn.
void drawHud();
