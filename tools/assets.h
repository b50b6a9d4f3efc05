// The parts of the asset generator; each writes or returns one kind of
// asset. All output is deterministic.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture.h"

constexpr float twoPi = 6.2831853f;

// The delivered ship classes, in data file order; each has its picture
// Data/<name>.bmp.
constexpr const char* deliveredClasses[] = {"Schaluppe", "Brigg", "Fregatte", "Galeone",
                                            "Linienschiff"};
constexpr int deliveredClassCount = sizeof(deliveredClasses) / sizeof(deliveredClasses[0]);

Picture makeShipPicture(int classNumber);
Picture makeBurningPicture(int frame);  // frame 0 or 1
Picture makeCannonballPicture();
Picture makeCirclePicture();
Picture makeFlamePicture();
Picture makeDebrisPicture(int variant);  // variant 0 or 1
Picture makeFoamPicture();
// Writes the 250 looping sea frames into folder; false if one failed.
bool writeSeaFrames(const std::string& folder);
Picture makeMenuPicture();
// The desktop icon at one of the sizes desktops ask for.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
Canvas makeIcon(int size);

std::vector<uint8_t> makeShotSound();  // complete WAV file
std::vector<uint8_t> makeHitSound();

// The delivered data file, Windows-1252 with CR LF.
std::string dataFileText();
bool writeEmbeddedSource(const std::string& path, const std::vector<uint8_t>& menuJpeg,
                         const std::vector<uint8_t>& shotWav, const std::vector<uint8_t>& hitWav);
