// The menu picture and the two sounds compiled into the program
// (generated at build time by tools/).
#pragma once
#include <cstddef>

extern const unsigned char menuPictureJpeg[];
extern const size_t menuPictureJpegSize;
extern const unsigned char shotSoundWav[];
extern const size_t shotSoundWavSize;
extern const unsigned char hitSoundWav[];
extern const size_t hitSoundWavSize;
