// Ship set-up, motion and the field wrap.
#pragma once
void prepareShips();
void moveShip(int index);
void wrapShip(int index);  // the field wrap, applied by the ship upkeep
// A cannonball took damage from ship index: the pad that steers it at
// this machine shakes, harder the larger the share of its health.
void rumbleOnHit(int index, float damage);
// End of the range of ships steered at this machine or by its LAN peer:
// on a LAN client ships 0 and 1, as far as the table reaches.
int humanRangeEnd();
