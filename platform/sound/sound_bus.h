// The sum of all voices on its way out: make-up gain, a gain that holds a
// crowd of voices at the loudness of a few, a look-ahead limiter that keeps
// every sample below -1 dBFS, and last the volume, so that the slider
// moves the whole mix by its dB and nothing else. Runs on the audio thread.
#pragma once
#include <cstdint>

constexpr int busRate = 44100;
void resetSoundBus();
// Stereo 16-bit frames in place; voices: how many played into them, each
// counted by its power relative to the loudest.
void runSoundBus(int16_t* frames, int count, float makeUp, float volume, float voices);
