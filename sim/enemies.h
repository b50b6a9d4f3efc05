// Computer ships.
#pragma once
// Degrees from (x2, y2) to (x1, y1), 90 to 450; equal points give NaN.
float bearingTo(int x1, int y1, int x2, int y2);
void steerEnemies();
void spawnAtEdge(int index);
