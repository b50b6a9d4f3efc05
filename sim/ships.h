// Ship motion and player control.
#pragma once
void prepareShips();
void applyControls();
void moveShip(int index);
void wrapShip(int index);  // the field wrap, applied by the ship upkeep
