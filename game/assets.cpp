#include "game/assets.h"

#include <cstdio>
#include <vector>

#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "state/state.h"

namespace {

// Files 1 to 250 become sprites 0 to 249, the range drawSea accepts and advanceSea cycles through.
constexpr int seaFrames = 250;
constexpr int seaCellSize = 256;
constexpr int white = 0xFFFFFF;

// Everything loaded for a match, so the next match can release it first.
std::vector<int> matchSprites;
std::vector<int> matchTransformables;

// A failed load and an empty name both give 0, so callers test one value, and only handles that
// exist are tracked and later freed.
int loadTracked(const std::string& file, int form) {
  if (file.empty()) return 0;
  int sprite = loadSprite(spriteAuto, file, form);
  if (sprite > 0) matchSprites.push_back(sprite);
  return sprite > 0 ? sprite : 0;
}

int makeTracked(int sprite) {
  if (sprite == 0) return 0;
  int handle = makeTransformable(sprite);
  if (handle > 0) matchTransformables.push_back(handle);
  return handle > 0 ? handle : 0;
}

// Removes the first match and reports whether it was there; loadShipPicture frees only on true, so
// a 0 handle or one already released with the match is not freed again.
bool untrack(std::vector<int>& list, int handle) {
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i] != handle) continue;
    list.erase(list.begin() + i);
    return true;
  }
  return false;
}

// Transformables go before the sprites they were made from; the ships' handle fields are zeroed so
// a later untrack finds nothing stale.
void releaseMatchGraphics() {
  for (int handle : matchTransformables) freeTransformable(handle);
  for (int sprite : matchSprites) freeSprite(sprite);
  matchTransformables.clear();
  matchSprites.clear();
  for (Ship& ship : ships) ship.shipPicture = ship.shipSprite = ship.burnSpriteA = ship.burnSpriteB = ship.burnSprite = 0;
}

// "../x" or "a/b" fail, and shipPictureFile then returns an empty path that loadTracked turns into
// 0.
bool safeClassName(const std::string& name) {
  return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

std::string seaFrameFile(int n) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", n);
  return std::string("Data\\Wasser1\\Water_058_c_") + number + ".jpg";
}

// Empty for a name that would lead outside Data\.
std::string shipPictureFile(const std::string& className) {
  if (!safeClassName(className)) return "";
  return "Data\\" + className + ".bmp";
}

// File n goes to sprite n - 1, matching the frame values stored in the sea cells; a failed load is
// not checked here.
void loadSeaFrames() {
  for (int n = 1; n <= seaFrames; n++) loadSprite(n - 1, seaFrameFile(n), spritePlain);
}

// An index outside the ship table is ignored; a ship of unknown class or with no loadable picture
// ends with both handles 0, and white is made transparent only on a loaded picture.
void loadShipPicture(int index) {
  if (index < 0 || index >= static_cast<int>(ships.size())) return;
  Ship& ship = ships[index];
  if (untrack(matchTransformables, ship.shipSprite)) freeTransformable(ship.shipSprite);
  if (untrack(matchSprites, ship.shipPicture)) freeSprite(ship.shipPicture);
  ship.shipPicture = ship.shipSprite = 0;
  const ShipClass* shipClass = classOf(ship);
  if (!shipClass) return;
  ship.shipPicture = loadTracked(shipPictureFile(shipClass->name), spriteForTransform);
  if (ship.shipPicture == 0) return;
  setTransparentColour(ship.shipPicture, white);
  ship.shipSprite = makeTracked(ship.shipPicture);
}

// Each ship gets its own transformables of the two shared explosion pictures; the water animation
// file is loaded twice, giving two separate sprites.
void loadMatchGraphics() {
  releaseMatchGraphics();
  explo1Picture = loadTracked("Data\\Explo1.bmp", spriteForTransform);
  explo2Picture = loadTracked("Data\\Explo2.bmp", spriteForTransform);
  for (int i = 0; i < static_cast<int>(ships.size()); i++) {
    loadShipPicture(i);
    ships[i].burnSpriteA = makeTracked(explo1Picture);
    ships[i].burnSpriteB = makeTracked(explo2Picture);
  }
  shotPicture = loadTracked("Data\\Schuss.bmp", spritePlain);
  circlePicture = loadTracked("Data\\Kreis.bmp", spritePlain);
  flamePicture = loadTracked("Data\\Flamme.bmp", spriteForTransform);
  flameSprite = makeTracked(flamePicture);
  debrisPicture1 = loadTracked("Data\\Kanonenschusstreffersplitterundrauchbild.bmp", spriteForTransform);
  debrisPicture2 = loadTracked("Data\\Kanonenschusstreffersplitterundrauchbild2.bmp", spriteForTransform);
  debrisSprite1 = makeTracked(debrisPicture1);
  debrisSprite2 = makeTracked(debrisPicture2);
  waterPicture1 = loadTracked("Data\\WasserAnimation.bmp", spriteForTransform);
  waterPicture2 = loadTracked("Data\\WasserAnimation.bmp", spriteForTransform);
  waterSprite1 = makeTracked(waterPicture1);
  waterSprite2 = makeTracked(waterPicture2);
}

// Cell (2, 1) is drawn at (512, 256); a frame outside 0 to 249 is skipped.
void drawSea() {
  for (int c = 0; c < seaColumns; c++)
    for (int r = 0; r < seaRows; r++) {
      int frame = seaCells[c][r].frame;
      if (frame >= 0 && frame < seaFrames) drawSprite(frame, seaCellSize * c, seaCellSize * r);
    }
}

// Only cell [0][0] steps, 0 up to 249 and then back to 0, and every cell copies it, so the whole
// sea shows one frame.
void advanceSea() {
  int& first = seaCells[0][0].frame;
  first = first > 248 ? 0 : first + 1;
  for (auto& column : seaCells)
    for (auto& cell : column) cell.frame = first;
}

// Image k is class index + 1 and is freed first, so a class with an unsafe name or a missing file
// leaves its slot empty; two flood fills from points on the top edge turn the background sea blue.
void loadShipPreviews() {
  for (size_t i = 0; i < shipClasses.size(); i++) {
    int k = static_cast<int>(i) + 1;
    freeImage(k);
    std::string file = shipPictureFile(shipClasses[i].name);
    if (file.empty() || loadImage(k, file) == 0) continue;
    if (!beginImageDrawing(k)) continue;
    floodFill(0, 0, seaBlue);
    floodFill(148, 0, seaBlue);
    endDrawing();
  }
}
