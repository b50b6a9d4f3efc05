// The sum of all voices on its way out: make-up gain, a slow leveller that
// holds a crowded battle at one loudness, a look-ahead limiter that keeps
// every sample below -1 dBFS, and last the volume, so that the slider
// moves the whole mix by its dB and nothing else. Runs on the audio thread.
#pragma once
#include <cstdint>

constexpr int busRate = 44100;
void resetSoundBus();
// Stereo 16-bit frames in place.
void runSoundBus(int16_t* frames, int count, float makeUp, float volume);
