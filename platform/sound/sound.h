// Sounds registered from WAV bytes in memory, played on overlapping
// channels at a volume that is even in dB. Backed by SDL2_mixer.
#pragma once
#include <cstddef>

// Volume 100 plays at 0 dB, each step down takes volumeDbPerStep off, 0 is
// silent; values outside 0..100 are taken as the nearest end.
constexpr float volumeDbPerStep = 0.2f;
float soundVolumeDb(int volume);  // -inf for silence
float soundVolumeGain(int volume);

int initSound();  // 0 when no audio device could be opened
void stopSound();
// Register WAV (RIFF) bytes under a number; replaces an earlier sound of
// that number. 0 on failure.
int loadSoundFromMemory(int number, const unsigned char* bytes, size_t size);
// Start the sound on a free channel at volume 0..100.
void playSoundOverlapping(int number, int volume);
// Test helper: how many times a sound has been started since start-up.
int soundPlayCount(int number);
// Test helper: frames (at 44100 a second) the mixer has delivered since
// the sound output started, the clock the output plays by.
long soundFramesMixed();
