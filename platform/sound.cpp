// Sounds through SDL_mixer: WAV bytes converted once at registration,
// each play on its own channel so that rapid shots overlap.
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

namespace {

bool audioOpen = false;
std::map<int, Mix_Chunk*> sounds;
std::map<int, int> playCounts;

void freeSound(int number) {
  auto found = sounds.find(number);
  if (found == sounds.end()) return;
  // A chunk must not be freed while a channel still plays it.
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == found->second) Mix_HaltChannel(channel);
  Mix_FreeChunk(found->second);
  sounds.erase(found);
}

}  // namespace

int initSound() {
  if (audioOpen) return 1;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  // SDL_mixer starts with 8 channels; broadsides need more.
  Mix_AllocateChannels(32);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  audioOpen = true;
  return 1;
}

void stopSound() {
  if (!audioOpen) return;
  Mix_HaltChannel(-1);
  while (!sounds.empty()) freeSound(sounds.begin()->first);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen = false;
}

int loadSoundFromMemory(int number, const unsigned char* bytes, size_t size) {
  if (!audioOpen || !bytes || size == 0 || size > 0x7FFFFFFF) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (!chunk) return 0;
  freeSound(number);
  sounds[number] = chunk;
  return 1;
}

// Counted when handed to the mixer: with every channel busy the mixer
// drops the play, which the game does not mind.
void playSoundOverlapping(int number, int volume) {
  auto found = sounds.find(number);
  if (!audioOpen || found == sounds.end()) return;
  ++playCounts[number];
  int channel = Mix_PlayChannel(-1, found->second, 0);
  if (channel >= 0) Mix_Volume(channel, SDL_clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100);
}

int soundPlayCount(int number) {
  auto found = playCounts.find(number);
  return found == playCounts.end() ? 0 : found->second;
}
