// The mixers we chose between, side by side on one schedule of plays like
// the heaviest match's (broadsides of four shots in one frame, about 16
// shots and 5 hits a second): the old SDL_mixer use (linear channel volume,
// no headroom), SDL_mixer with our voices and bus (platform/sound/sound.cpp), and
// OpenAL Soft (float mix, its output limiter, a pitch within 4 % per play)
// at the same dB volumes. Peaks, samples at full scale and loudness by
// libebur128. Built and run by tools/mix_candidates.sh; not part of the game.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/embedded.h"
#include "platform/sound/sound.h"
#include "state/state.h"

namespace {

constexpr int rate = 44100;
constexpr int seconds = 20;

// A play: the output frame where a sound starts, and which sound it is.
struct Play {
  long frame;  // in output frames
  int sound;
};

std::vector<Play> heavySchedule() {
  std::vector<Play> plays;
  for (int f = 0; f < seconds * 60; f++) {
    // 60 schedule frames per second, so f = 1 starts at output frame 735.
    long at = f * rate / 60L;
    // Each second, broadsides fall at f 0, 10, 30 and 40 (groups 2 and 5 are skipped), giving 4 ×
    // 4 = 16 shots. Hits fall at f 5, 17, 29, 41 and 53, giving 5 hits.
    if (f % 10 == 0 && f / 10 % 3 != 2)
      for (int k = 0; k < 4; k++) plays.push_back({at, shotSound});
    if (f % 12 == 5) plays.push_back({at, hitSound});
  }
  return plays;
}

struct Measured {
  double loudness, peakDb;
  // Integrated loudness in LUFS, peak in dBFS, and the count of samples at ±32767 or beyond.
  long fullScale;
};

Measured measure(const std::vector<int16_t>& s) {
  ebur128_state* st = ebur128_init(2, rate, EBUR128_MODE_I);
  // The samples are interleaved stereo, so the frame count is half the sample count.
  ebur128_add_frames_short(st, s.data(), s.size() / 2);
  Measured m{};
  ebur128_loudness_global(st, &m.loudness);
  ebur128_destroy(&st);
  int peak = 0;
  for (int16_t v : s) {
    peak = std::max(peak, std::abs(int(v)));
    if (v >= 32767 || v <= -32767) m.fullScale++;
  }
  // max(peak, 1) keeps log10 off zero on silence, flooring at about −90.3 dBFS; a peak of 32767
  // gives about −0.0003 dBFS.
  m.peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
  return m;
}

std::vector<int16_t> readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(b.size() / 2);
  // The whole file is read as 16-bit samples in host byte order; an odd trailing byte is dropped.
  std::copy(b.data(), b.data() + s.size() * 2, reinterpret_cast<char*>(s.data()));
  return s;
}

// --- SDL_mixer, through SDL's disk driver in real time -------------------

long oldFrames = 0;
// Post-mix hook that counts frames mixed so far, at 4 bytes per 16-bit stereo frame.
void countOld(void*, Uint8*, int bytes) { oldFrames += bytes / 4; }

std::vector<int16_t> oldMixer(const std::vector<Play>& plays, int volume) {
  // The disk driver writes the mixed output to this file at real-time pace, so the loops below
  // wait on the frame count.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/tmp/kaperwind-candidate.raw", 1);
  SDL_InitSubSystem(SDL_INIT_AUDIO);
  Mix_OpenAudio(rate, AUDIO_S16SYS, 2, 1024);
  // When all 32 channels are busy, Mix_PlayChannel returns −1 and that play is lost.
  Mix_AllocateChannels(32);
  Mix_Chunk* chunks[3] = {};
  chunks[shotSound] = Mix_LoadWAV_RW(SDL_RWFromConstMem(shotSoundWav, shotSoundWavSize), 1);
  chunks[hitSound] = Mix_LoadWAV_RW(SDL_RWFromConstMem(hitSoundWav, hitSoundWavSize), 1);
  oldFrames = 0;
  Mix_SetPostMix(countOld, nullptr);
  for (const Play& p : plays) {
    while (oldFrames < p.frame) SDL_Delay(1);
    int channel = Mix_PlayChannel(-1, chunks[p.sound], 0);
    // Linear channel volume: 15 gives 15 × 128 / 100 = 19 of 128.
    if (channel >= 0) Mix_Volume(channel, volume * MIX_MAX_VOLUME / 100);
  }
  while (oldFrames < seconds * rate) SDL_Delay(1);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunks[1]);
  Mix_FreeChunk(chunks[2]);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return readRaw("/tmp/kaperwind-candidate.raw");
}

std::vector<int16_t> ourMixer(const std::vector<Play>& plays, int volume) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/tmp/kaperwind-candidate.raw", 1);
  initSound();
  loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize);
  loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize);
  // Counts are taken relative to start, since the counter need not begin at 0.
  long start = soundFramesMixed();
  for (const Play& p : plays) {
    while (soundFramesMixed() - start < p.frame) SDL_Delay(1);
    playSoundOverlapping(p.sound, volume);
  }
  while (soundFramesMixed() - start < seconds * rate) SDL_Delay(1);
  stopSound();
  return readRaw("/tmp/kaperwind-candidate.raw");
}

// --- OpenAL Soft, rendered through its loopback device -------------------

ALuint alBufferOf(const unsigned char* wav, size_t size) {
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  SDL_LoadWAV_RW(SDL_RWFromConstMem(wav, int(size)), 1, &spec, &data, &length);
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // The decoded WAV data is handed to OpenAL as 8-bit mono at the file's rate.
  alBufferData(buffer, AL_FORMAT_MONO8, data, ALsizei(length), spec.freq);
  SDL_FreeWAV(data);
  return buffer;
}

std::vector<int16_t> openAl(const std::vector<Play>& plays, int volume, float listenerGain) {
  // A loopback device sends nothing to hardware; the output is pulled out with
  // alcRenderSamplesSOFT below.
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  // Stereo 16-bit output at 44100 Hz, with the output limiter on and room for 32 mono sources; the
  // list ends with 0.
  ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                         ALC_FREQUENCY, rate, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, ALC_MONO_SOURCES, 32, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  alcMakeContextCurrent(context);
  // A gain of 0.25 is −12 dB.
  alListenerf(AL_GAIN, listenerGain);
  // Indexed by Play::sound; slot 0 holds no buffer.
  ALuint buffers[3] = {0, alBufferOf(hitSoundWav, hitSoundWavSize), alBufferOf(shotSoundWav, shotSoundWavSize)};
  ALuint sources[32];
  alGenSources(32, sources);
  // Relative sources at the default position stay at the listener, so distance does not change
  // their gain.
  for (ALuint s : sources) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  // The fixed seed gives every run the same pitches.
  std::minstd_rand random(1);
  std::vector<int16_t> out(size_t(seconds) * rate * 2);
  size_t next = 0;
  // Rendering goes in 512-frame blocks, and plays start only at block starts: a play at frame 735
  // begins at 1024.
  for (long frame = 0; frame < seconds * rate; frame += 512) {
    for (; next < plays.size() && plays[next].frame <= frame; next++) {
      for (ALuint s : sources) {
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        // Takes the first idle source; if all 32 are playing, the play is dropped and next still
        // advances.
        if (state == AL_PLAYING) continue;
        alSourcei(s, AL_BUFFER, ALint(buffers[plays[next].sound]));
        alSourcef(s, AL_GAIN, soundVolumeGain(volume));
        // Pitch ranges from 0.96 to 1.03992.
        alSourcef(s, AL_PITCH, 0.96f + 0.08f * float(random() % 1000) / 1000);
        alSourcePlay(s);
        break;
      }
    }
    // Interleaved stereo puts frame f at offset f × 2; the last block is 882000 − 1722 × 512 = 336
    // frames.
    alcRenderSamplesSOFT(device, out.data() + frame * 2, ALCsizei(std::min(512L, seconds * rate - frame)));
  }
  alDeleteSources(32, sources);
  // Skips slot 0, which holds no buffer.
  alDeleteBuffers(2, buffers + 1);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  return out;
}

void row(const char* who, int volume, const std::vector<int16_t>& s) {
  Measured m = measure(s);
  std::printf("| %-44s | %3d | %6.1f LUFS | %6.2f dBFS | %7ld |\n", who, volume, m.loudness, m.peakDb,
              m.fullScale);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // With the argument "openal", only the OpenAL rows run.
  bool quick = argc > 1 && std::string(argv[1]) == "openal";
  std::vector<Play> heavy = heavySchedule(), lone = {{0, shotSound}};
  std::printf("| %-44s | vol | loudness    | peak        | at full |\n", "mixer, heavy schedule");
  for (int volume : {100, 50, 15}) {
    row("OpenAL Soft, its limiter, pitch +-4 %", volume, openAl(heavy, volume, 1));
    row("OpenAL Soft, listener gain -12 dB", volume, openAl(heavy, volume, 0.25f));
    if (quick) continue;
    row("SDL_mixer as it was (linear volume)", volume, oldMixer(heavy, volume));
    row("SDL_mixer, our voices and bus", volume, ourMixer(heavy, volume));
  }
  std::printf("| %-44s |\n", "one shot alone");
  // A single shot at volume 15, for comparison with the heavy schedule.
  row("OpenAL Soft, its limiter", 15, openAl(lone, 15, 1));
  row("OpenAL Soft, listener gain -12 dB", 15, openAl(lone, 15, 0.25f));
  if (!quick) row("SDL_mixer, our voices and bus", 15, ourMixer(lone, 15));
  return 0;
}
