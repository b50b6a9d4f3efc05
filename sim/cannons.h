// Broadsides, cannonballs and hits.
#pragma once
void fireCannon(int ship, int side);  // side 1 left, 2 right
void updateCannonballs();
void resolveHits();
