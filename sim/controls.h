// The players' controls and the fire orders of every ship.
#pragma once
void applyControls();
