// Sounds registered from WAV bytes in memory, played on overlapping
// channels. Backed by SDL2_mixer.
#pragma once
#include <cstddef>

int initSound();  // 0 when no audio device could be opened
void stopSound();
// Register WAV (RIFF) bytes under a number; replaces an earlier sound of
// that number. 0 on failure.
int loadSoundFromMemory(int number, const unsigned char* bytes, size_t size);
// Start the sound on a free channel at volume 0..100.
void playSoundOverlapping(int number, int volume);
// Test helper: how many times a sound has been started since start-up.
int soundPlayCount(int number);
