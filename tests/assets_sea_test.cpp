// Sea frames, match graphics and ship previews, loaded from the generated
// Data folder onto a headless match screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/assets.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "sim/effects.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Captures the whole screen once, when constructed; at() packs a pixel as 0xRRGGBB and gives -1
// for a point outside the capture, so such a point never equals a colour.
struct Frame {
  std::string rgb;
  int w = 0, h = 0;
  Frame() { readScreenPixels(rgb, w, h); }
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    // The capture holds three bytes per pixel, row after row, red first.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(y * w + x) * 3]);
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

// Pixels of a w x h box of the screen at (sx, sy) that differ from image
// `image` at (ix, iy).
int differsFromImage(const Frame& f, int sx, int sy, int image, int ix, int iy, int w, int h) {
  // Zero means the box matches the image exactly; any other count is the number of mismatched
  // pixels.
  int count = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (f.at(sx + x, sy + y) != imagePixel(image, ix + x, iy + y)) count++;
  return count;
}

// A class with only a name, 100 health and 10 guns; every other field is value-initialised to
// zero.
ShipClass named(const std::string& name) {
  ShipClass c{};
  c.name = name;
  c.Health = 100;
  c.Kanonenanzahl = 10;
  return c;
}

// Counts the sprites that exist among numbers 1000 to 1399, the range the reload test watches for
// sprites left behind.
int autoSpritesInUse() {
  int count = 0;
  for (int n = 1000; n < 1400; n++) count += spriteExists(n);
  return count;
}

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static initialiser runs the sprite set-up once per test program, while every test still
    // starts from resetGameState() and a fresh window.
    static bool started = [] {
      initSprites();
      initTransformableSprites();
      return true;
    }();
    (void)started;
    resetGameState();
    // Window 5 and 1680 x 1050 are the same values as matchWindow, fieldWidth and fieldHeight.
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_NE(openGameScreen(5, 1680, 1050), 0);
  }
  void TearDown() override {
    closeWindow(5);
    // Freeing images 1 to 99 keeps previews and the comparison images 90 and 91 from carrying into
    // the next test.
    for (int k = 1; k < 100; k++) freeImage(k);
  }
};

TEST_F(AssetsTest, SeaFrameFileNamesHaveFourDigits) {
  // The frame number is zero-padded to four digits, so 1 and 250 give the same name length.
  EXPECT_EQ(seaFrameFile(1), "Data\\Wasser1\\Water_058_c_0001.jpg");
  EXPECT_EQ(seaFrameFile(9), "Data\\Wasser1\\Water_058_c_0009.jpg");
  EXPECT_EQ(seaFrameFile(10), "Data\\Wasser1\\Water_058_c_0010.jpg");
  EXPECT_EQ(seaFrameFile(100), "Data\\Wasser1\\Water_058_c_0100.jpg");
  EXPECT_EQ(seaFrameFile(250), "Data\\Wasser1\\Water_058_c_0250.jpg");
}

TEST_F(AssetsTest, SeaFrameNumberNBecomesSpriteNMinusOne) {
  loadSeaFrames();
  // Files 1 to 250 fill sprites 0 to 249, and nothing is loaded at 250.
  for (int s = 0; s < 250; s++) {
    ASSERT_TRUE(spriteExists(s)) << s;
    ASSERT_EQ(spriteWidth(s), 256);
    ASSERT_EQ(spriteHeight(s), 256);
  }
  EXPECT_FALSE(spriteExists(250));
  struct Case {
    int file, sprite;
  } cases[] = {{9, 8}, {10, 9}, {100, 99}, {250, 249}, {1, 0}};
  for (const Case& c : cases) {
    ASSERT_NE(loadImage(90, seaFrameFile(c.file)), 0);
    // The neighbour of file 250 is file 1, as the animation wraps.
    ASSERT_NE(loadImage(91, seaFrameFile(c.file == 250 ? 1 : c.file + 1)), 0);
    clearScreen(0);
    drawSprite(c.sprite, 0, 0);
    Frame f;
    EXPECT_EQ(differsFromImage(f, 0, 0, 90, 0, 0, 256, 256), 0) << c.file;
    // Showing that the neighbour differs proves the exact match above is not met by any sea frame.
    EXPECT_GT(differsFromImage(f, 0, 0, 91, 0, 0, 256, 256), 0) << c.file;  // not its neighbour
  }
}

TEST_F(AssetsTest, SeaAdvancesAllCellsTogetherAndLoopsAfter250) {
  std::vector<int> seen;
  for (int i = 0; i < 250; i++) {
    advanceSea();
    seen.push_back(seaCells[0][0].frame);
    for (int c = 0; c < seaColumns; c++)
      for (int r = 0; r < seaRows; r++) ASSERT_EQ(seaCells[c][r].frame, seaCells[0][0].frame);
  }
  // seen[i] is the frame after i + 1 steps from 0, so it climbs 1 to 249 and returns to 0 on the
  // 250th step.
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[247], 248);
  EXPECT_EQ(seen[248], 249);
  EXPECT_EQ(seen[249], 0);
  // Cell (3, 2) jumps from 17 to 1 because every cell takes the new frame of cell (0, 0), which
  // goes from 0 to 1.
  seaCells[3][2].frame = 17;  // only cell (0, 0) carries the animation
  advanceSea();
  EXPECT_EQ(seaCells[3][2].frame, 1);
}

TEST_F(AssetsTest, SeaCoversTheFieldWithOneFrame) {
  loadSeaFrames();
  // Sprite 120 holds file 121, by the n - 1 numbering.
  for (int i = 0; i < 120; i++) advanceSea();  // frame 120: file 121
  ASSERT_NE(loadImage(90, seaFrameFile(121)), 0);
  clearScreen(0);
  drawSea();
  Frame f;
  EXPECT_EQ(differsFromImage(f, 0, 0, 90, 0, 0, 256, 256), 0);
  // Cell (3, 2) starts at (768, 512); the last cell, checked next, is cut to 144 x 26 at the
  // field's edge.
  EXPECT_EQ(differsFromImage(f, 256 * 3, 256 * 2, 90, 0, 0, 256, 256), 0);
  // The last column and row overhang the field.
  EXPECT_EQ(differsFromImage(f, 256 * 6, 256 * 4, 90, 0, 0, 1680 - 256 * 6, 1050 - 256 * 4), 0);
}

TEST_F(AssetsTest, ShipPictureFileKeepsNamesButStaysInsideData) {
  EXPECT_EQ(shipPictureFile("Fregatte"), "Data\\Fregatte.bmp");
  EXPECT_EQ(shipPictureFile("Schnelle Brigg \xC3\xA4\xC3\xB6"), "Data\\Schnelle Brigg \xC3\xA4\xC3\xB6.bmp");
  // Any name that contains '/', '\\' or '..' gives an empty file name rather than a path outside
  // Data.
  EXPECT_EQ(shipPictureFile("../Fregatte"), "");
  EXPECT_EQ(shipPictureFile("..\\..\\etc"), "");
  EXPECT_EQ(shipPictureFile("x/y"), "");
  EXPECT_EQ(shipPictureFile("/etc/passwd"), "");
}

TEST_F(AssetsTest, MatchGraphicsGiveEveryShipItsOwnSprites) {
  shipClasses = {named("Fregatte"), named("Brigg")};
  // Ships 0 and 1 share class 0, and ship 2 uses class 1.
  ships.assign(3, Ship{});
  ships[2].classIndex = 1;
  loadMatchGraphics();
  for (int h : {explo1Picture, explo2Picture, shotPicture, circlePicture, flamePicture, flameSprite,
                debrisPicture1, debrisPicture2, debrisSprite1, debrisSprite2, waterPicture1,
                waterPicture2, waterSprite1, waterSprite2})
    EXPECT_NE(h, 0);
  EXPECT_NE(waterPicture1, waterPicture2);
  std::set<int> pictures, transformables;
  for (const Ship& s : ships) {
    EXPECT_TRUE(spriteExists(s.shipPicture));
    EXPECT_EQ(spriteWidth(s.shipPicture), 150);
    pictures.insert(s.shipPicture);
    transformables.insert(s.shipSprite);
    transformables.insert(s.burnSpriteA);
    transformables.insert(s.burnSpriteB);
  }
  // Three distinct handles prove ships of the same class do not share one picture.
  EXPECT_EQ(pictures.size(), 3u);        // same class, separate loads
  // Three ships times one ship sprite and two burning sprites give nine distinct handles, none of
  // them 0.
  EXPECT_EQ(transformables.size(), 9u);  // ship and two burning sprites each
  EXPECT_EQ(transformables.count(0), 0u);
}

TEST_F(AssetsTest, ShipPictureIsWhiteTransparentAndFollowsTheClass) {
  shipClasses = {named("Schaluppe"), named("Linienschiff")};
  ships.assign(1, Ship{});
  loadMatchGraphics();
  clearScreen(seaBlue);
  beginTransformed();
  drawTransformed(ships[0].shipSprite, 100, 100, 255);
  endTransformed();
  Frame f;
  // These points lie inside the 150 x 150 picture but on its white background, so the sea shows
  // through.
  EXPECT_EQ(f.at(101, 101), seaBlue);  // white corner left out
  EXPECT_EQ(f.at(248, 248), seaBlue);
  EXPECT_NE(f.at(175, 175), seaBlue);  // the ship's middle
  int old = ships[0].shipPicture;
  ASSERT_NE(loadImage(90, "Data\\Linienschiff.bmp"), 0);
  ships[0].classIndex = 1;
  loadShipPicture(0);
  // After the reload the old handle either no longer exists or was reused for the new picture.
  EXPECT_FALSE(spriteExists(old) && old != ships[0].shipPicture);
  clearScreen(0);
  drawSprite(ships[0].shipPicture, 0, 0);
  Frame g;
  EXPECT_EQ(differsFromImage(g, 0, 0, 90, 0, 0, 150, 150), 0);
}

TEST_F(AssetsTest, ReloadingForANewMatchReleasesTheOldSprites) {
  shipClasses = {named("Fregatte"), named("Brigg")};
  ships.assign(4, Ship{});
  loadMatchGraphics();
  int inUse = autoSpritesInUse();
  EXPECT_GT(inUse, 0);
  for (int match = 0; match < 5; match++) {
    loadMatchGraphics();
    // Reloading one ship's picture must release its previous sprite, so the count stays level
    // across matches.
    loadShipPicture(3);  // a survival respawn
    EXPECT_EQ(autoSpritesInUse(), inUse);
  }
  // Two ships instead of four need fewer sprites, so loading must release those of the ships that
  // are gone.
  ships.assign(2, Ship{});  // a new set-up replaces the table
  loadMatchGraphics();
  EXPECT_LT(autoSpritesInUse(), inUse);
}

TEST_F(AssetsTest, MissingOrUnsafePicturesLoadNothingAndDrawNothing) {
  // Class 0 has no file, class 1 is refused for its path, class 2 loads, and ship 3 points at
  // index 8, past the three classes.
  shipClasses = {named("Nichtda"), named("../Data/Fregatte"), named("Fregatte")};
  ships.assign(4, Ship{});
  ships[1].classIndex = 1;
  ships[2].classIndex = 2;
  ships[3].classIndex = 8;  // no such class
  for (Ship& s : ships) {
    s.x = 300;
    s.y = 300;
    // Health 0 with a positive sink counter puts each ship into sinking.
    s.sinkCounter = 100;
    s.health = 0;
  }
  loadMatchGraphics();
  EXPECT_EQ(ships[0].shipPicture, 0);
  EXPECT_EQ(ships[0].shipSprite, 0);
  EXPECT_EQ(ships[1].shipPicture, 0);
  EXPECT_NE(ships[2].shipPicture, 0);
  EXPECT_EQ(ships[3].shipSprite, 0);
  drawShipsAndEffects();
  // Ship 0 has no sprite, yet drawing still steps its sink counter from 100 to 99.
  EXPECT_EQ(ships[0].sinkCounter, 99);
}

TEST_F(AssetsTest, PreviewsInFileOrderWithSeaBlueCornersAndTheShipsOwnColours) {
  shipClasses = {named("Galeone"), named("Nichtda"), named("Schaluppe")};
  // Image 2 would be the preview of class 1, whose file is missing, so the stale picture must be
  // freed.
  loadImage(2, "Data\\Brigg.bmp");  // a stale preview of an earlier class list
  loadShipPreviews();
  EXPECT_TRUE(imageExists(1));
  EXPECT_FALSE(imageExists(2));
  EXPECT_TRUE(imageExists(3));
  EXPECT_FALSE(imageExists(4));
  struct Case {
    int image;
    const char* file;
  } cases[] = {{1, "Data\\Galeone.bmp"}, {3, "Data\\Schaluppe.bmp"}};
  for (const Case& c : cases) {
    ASSERT_NE(loadImage(90, c.file), 0);
    EXPECT_EQ(imagePixel(c.image, 0, 0), seaBlue);
    EXPECT_EQ(imagePixel(c.image, 148, 0), seaBlue);
    // A non-white pixel kept as it was counts as kept, white turned sea blue counts as filled, and
    // any other change counts as wrong.
    int kept = 0, filled = 0, wrong = 0;
    for (int y = 0; y < 150; y++)
      for (int x = 0; x < 150; x++) {
        int original = imagePixel(90, x, y), now = imagePixel(c.image, x, y);
        if (now == original && original != 0xFFFFFF) kept++;
        else if (now == seaBlue && original == 0xFFFFFF) filled++;
        else if (now != original) wrong++;
      }
    EXPECT_EQ(wrong, 0) << c.file;
    EXPECT_GT(kept, 1000) << c.file;
    EXPECT_GT(filled, 5000) << c.file;
  }
}

}  // namespace
