#include "game/startup.h"

#include <cstdlib>

#include "game/embedded.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/sound/sound.h"
#include "platform/windows/windows.h"
#include "state/state.h"

// Without a display SDL still starts, on its offscreen stand-in, or on
// Wayland where the menu's X display is missing; the menu could then
// never open and the game would end without a word.
static int startSprites() { return initSprites() && screenFound() ? 1 : 0; }

StartupServices startupServices = {startSprites, initTransformableSprites, initKeyboard,
                                   initMouse,    initJoysticks,            initSound,
                                   startNetwork};

int checkStartup(int result, const std::string& message, bool fatal) {
  if (result == 0) {
    messageBox("Fehler", message, messageOk | messageIconError);
    if (fatal) shutdown(1);  // the box was seen; the caller still learns of the failure
  }
  return result;
}

static void startServices() {
  const StartupServices& s = startupServices;
  checkStartup(s.sprites(), "Konnte Sprite nicht initialisieren", true);
  checkStartup(s.transformableSprites(), "Konnte Sprite3D nicht initialisieren", true);
  checkStartup(s.keyboard(), "Konnte Tastatur nicht finden", true);
  checkStartup(s.mouse(), "Konnte Maus nicht finden", true);
  s.joysticks();  // a machine without joysticks starts normally
  int sound = checkStartup(s.sound(), "Konnte kein angeschlossenes Audioausgabegerät finden", false);
  soundAvailable = sound != 0 ? 1 : 0;
  checkStartup(s.network(), "Konnte keine Internetverbindung finden", true);
  networkAvailable = 1;
}

static void loadStartupResources() {
  fontSmall = loadFont(1, "Arial", 12, 0);
  fontLarge = loadFont(2, "Arial", 50, 0);
  fontHuge = loadFont(3, "Arial", 100, fontHighQuality);
  decodeImageFromMemory(0, menuPictureJpeg, menuPictureJpegSize);
  menuPicture = 0;  // image number 0
  loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize);
  loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize);
}

void startGame() {
  resetGameState();  // also creates the tables
  startServices();
  loadStartupResources();
}

void releaseServices() {
  stopSound();
  stopNetwork();
  releaseMouse(1);
  stopJoysticks();  // a pad still shaking stops
  closeGameScreen();
  closeAllWindows();
  freeAllImagesAndFonts();
}

void shutdown(int exitCode) {
  releaseServices();
  std::exit(exitCode);
}
