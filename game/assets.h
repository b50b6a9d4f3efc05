// Match graphics, the animated sea and the menu's ship previews.
#pragma once
#include <string>

void loadSeaFrames();
void loadMatchGraphics();
void loadShipPicture(int ship);
void drawSea();
void advanceSea();
void loadShipPreviews();
// "Data\Wasser1\Water_058_c_0009.jpg" for n = 9.
std::string seaFrameFile(int n);
// "Data\" + class name + ".bmp".
std::string shipPictureFile(const std::string& className);
