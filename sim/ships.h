// Ship motion and player control.
#pragma once
void prepareShips();
void applyControls();
void moveShip(int index);
void wrapShip(int index);  // the field wrap, applied by the ship upkeep
// A cannonball took damage from ship index: the pad that steers it at
// this machine shakes, harder the larger the share of its health.
void rumbleOnHit(int index, float damage);
