// Wakes, splashes, hit effects, ships and their burning frames.
#pragma once
void spawnWake(int index);
void drawShipsAndEffects();
