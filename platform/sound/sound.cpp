// Sounds through SDL_mixer, mixed so that no volume and no crowd of shots
// clips. SDL_mixer adds the channels in 16 bits and saturates at every add,
// so each voice plays at a fixed 1/32 headroom (32 channels can never sum
// past full scale); the bus after the mix (sound_bus.cpp) makes up the
// level, holds it below -1 dBFS and applies the volume last.
// Copies of one sound must not add in phase: each sound is kept in a few
// pitches (within 4 %), and copies started in the same mixer buffer start
// a few milliseconds apart.
#include "platform/sound/sound.h"

#include "platform/sound/sound_bus.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int outputRate = 44100;
// 11.6 ms a buffer: a play waits at most one buffer and then plays out.
constexpr int bufferFrames = 512;
constexpr int channelCount = 32;
// A voice at full scale adds at most 1023, so 32 of them stay below 32767.
constexpr float voiceHeadroom = (32768.0f / channelCount - 1) / 32768;
// A lone shot at 100 just reaches the limiter.
constexpr float makeUpGain = 30;
constexpr float pitches[] = {0.96f, 0.98f, 1.0f, 1.02f, 1.04f};
constexpr int pitchCount = sizeof pitches / sizeof pitches[0];
// Start offsets of copies that share a mixer buffer, in whole milliseconds.
constexpr int maxOffsetMs = 8;
constexpr int framesPerMs = outputRate / 1000;

struct Pitched {
  std::vector<Sint16> samples;  // stereo, led by maxOffsetMs of silence
  std::array<Mix_Chunk, maxOffsetMs + 1> starts;  // views into samples
};

struct Sound {
  std::vector<Pitched> pitched;
  long lastBuffer = -1;  // the mixer buffer its last copy started in
  int copiesInBuffer = 0;
};

bool audioOpen = false;
SDL_AudioDeviceID device = 0;  // the one SDL_mixer opened
std::map<int, Sound> sounds;
std::map<int, int> playCounts;
// Each voice plays at its volume relative to the loudest one playing, and
// the bus plays that loudest volume after the limiter.
std::array<float, channelCount> channelGain{}, channelVolume{};
std::array<int, channelCount> channelSound{};
float masterGain = 0;
// Written by the audio thread, read under its lock.
long buffersMixed = 0, framesMixed = 0;
float voicesInBuffer = 0;
std::minstd_rand variation(2718);

void scaleVoice(int channel, void* stream, int bytes, void*) {
  Sint16* s = static_cast<Sint16*>(stream);
  float gain = channelGain[channel];
  voicesInBuffer += gain * gain / (voiceHeadroom * voiceHeadroom);
  for (int i = 0; i < bytes / 2; ++i) s[i] = static_cast<Sint16>(std::lround(s[i] * gain));
}

void mixVoices(int, void* stream, int bytes, void*) {
  runSoundBus(static_cast<int16_t*>(stream), bytes / 4, makeUpGain, masterGain, voicesInBuffer);
  voicesInBuffer = 0;
  ++buffersMixed;
  framesMixed += bytes / 4;
}

void haltSound(int number) {
  for (int channel = 0; channel < channelCount; ++channel)
    if (channelSound[channel] == number && Mix_Playing(channel)) Mix_HaltChannel(channel);
}

// The sound as SDL's resampler plays it at pitch p: its samples read as if
// recorded at outputRate * p, led by the silence the start offsets use.
bool makePitched(const Mix_Chunk& chunk, float pitch, Pitched& out) {
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, std::lround(outputRate * pitch),
                                               AUDIO_S16SYS, 2, outputRate);
  if (!stream) return false;
  bool fed = SDL_AudioStreamPut(stream, chunk.abuf, chunk.alen) == 0 &&
             SDL_AudioStreamFlush(stream) == 0;
  out.samples.assign(2 * maxOffsetMs * framesPerMs, 0);
  int available = fed ? SDL_AudioStreamAvailable(stream) : 0;
  size_t lead = out.samples.size();
  out.samples.resize(lead + available / 2);
  int got = SDL_AudioStreamGet(stream, out.samples.data() + lead, available);
  SDL_FreeAudioStream(stream);
  if (!fed || got <= 0) return false;
  out.samples.resize(lead + got / 2);
  for (int ms = 0; ms <= maxOffsetMs; ++ms) {
    // Offset ms starts ms later: the view begins that much earlier in the lead.
    size_t skip = 2 * (maxOffsetMs - ms) * framesPerMs;
    Mix_Chunk& view = out.starts[ms];
    view.allocated = 0;
    view.abuf = reinterpret_cast<Uint8*>(out.samples.data() + skip);
    view.alen = static_cast<Uint32>((out.samples.size() - skip) * 2);
    view.volume = MIX_MAX_VOLUME;
  }
  return true;
}

// The start offset for the next copy: none for the first copy in this
// mixer buffer, a different few milliseconds for each further one.
int startOffsetMs(Sound& sound) {
  if (sound.lastBuffer != buffersMixed) {
    sound.lastBuffer = buffersMixed;
    sound.copiesInBuffer = 0;
  }
  int copy = sound.copiesInBuffer++;
  if (copy == 0) return 0;
  int spread = copy <= maxOffsetMs ? copy : 1 + static_cast<int>(variation() % maxOffsetMs);
  return spread;
}

// SDL_mixer keeps its device to itself; it is the only one playing.
SDL_AudioDeviceID mixerDevice() {
  for (SDL_AudioDeviceID id = 1; id < 64; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  return 0;
}

// Called under the audio lock with the new voice's channel already set.
void balanceVoices() {
  masterGain = 0;
  for (int channel = 0; channel < channelCount; ++channel)
    if (Mix_Playing(channel)) masterGain = std::max(masterGain, channelVolume[channel]);
  for (int channel = 0; channel < channelCount; ++channel)
    channelGain[channel] = masterGain > 0 ? voiceHeadroom * channelVolume[channel] / masterGain : 0;
}

int freeChannel() {
  for (int channel = 0; channel < channelCount; ++channel)
    if (!Mix_Playing(channel)) return channel;
  return -1;
}

}  // namespace

float soundVolumeGain(int volume) {
  if (volume <= 0) return 0;
  return std::pow(10.0f, soundVolumeDb(std::min(volume, 100)) / 20);
}

float soundVolumeDb(int volume) {
  if (volume <= 0) return -HUGE_VALF;
  return (std::min(volume, 100) - 100) * volumeDbPerStep;
}

int initSound() {
  if (audioOpen) return 1;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  if (Mix_OpenAudio(outputRate, AUDIO_S16SYS, 2, bufferFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The gains and the limiter work on 16-bit stereo at our rate.
  if (!Mix_QuerySpec(&rate, &format, &channels) || rate != outputRate ||
      format != AUDIO_S16SYS || channels != 2) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  Mix_AllocateChannels(channelCount);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  device = mixerDevice();
  SDL_LockAudioDevice(device);
  resetSoundBus();
  masterGain = 0;
  SDL_UnlockAudioDevice(device);
  Mix_RegisterEffect(MIX_CHANNEL_POST, mixVoices, nullptr, nullptr);
  audioOpen = true;
  return 1;
}

void stopSound() {
  if (!audioOpen) return;
  Mix_HaltChannel(-1);
  Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
  sounds.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen = false;
}

int loadSoundFromMemory(int number, const unsigned char* bytes, size_t size) {
  if (!audioOpen || !bytes || size == 0 || size > 0x7FFFFFFF) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (!chunk) return 0;
  Sound sound;
  sound.pitched.resize(pitchCount);
  bool made = true;
  for (int p = 0; p < pitchCount && made; ++p) made = makePitched(*chunk, pitches[p], sound.pitched[p]);
  Mix_FreeChunk(chunk);
  if (!made) return 0;
  haltSound(number);
  sounds[number] = std::move(sound);
  return 1;
}

// Counted when asked for: with every channel busy, or at volume 0, the
// copy is dropped, which the game does not mind. Channel, gain and start
// are set under the audio lock, so the mixer sees the copy whole.
void playSoundOverlapping(int number, int volume) {
  auto found = sounds.find(number);
  if (!audioOpen || found == sounds.end()) return;
  ++playCounts[number];
  float gain = soundVolumeGain(volume);
  if (gain <= 0) return;
  SDL_LockAudioDevice(device);
  int channel = freeChannel();
  if (channel >= 0) {
    Sound& sound = found->second;
    Pitched& pitched = sound.pitched[variation() % pitchCount];
    channelVolume[channel] = gain;
    channelSound[channel] = number;
    Mix_UnregisterAllEffects(channel);
    Mix_RegisterEffect(channel, scaleVoice, nullptr, nullptr);
    Mix_PlayChannel(channel, &pitched.starts[startOffsetMs(sound)], 0);
    balanceVoices();
  }
  SDL_UnlockAudioDevice(device);
}

int soundPlayCount(int number) {
  auto found = playCounts.find(number);
  return found == playCounts.end() ? 0 : found->second;
}

long soundFramesMixed() {
  if (!audioOpen) return 0;
  SDL_LockAudioDevice(device);
  long frames = framesMixed;
  SDL_UnlockAudioDevice(device);
  return frames;
}
