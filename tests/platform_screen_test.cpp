// The match screen and its sprites, headless under SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/events/events.h"
#include "platform/screen/drawing.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

namespace {

using PixelAt = std::function<unsigned(int x, int y)>;

// Fills a 32-bit RGB888 surface one pixel at a time from the callback and saves it as a BMP. A
// failed ASSERT inside this void helper only ends the helper; the calling test goes on with the
// failure recorded.
void writeBmp(const std::string& path, int w, int h, const PixelAt& pixel) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = pixel(x, y);
  ASSERT_EQ(SDL_SaveBMP(surface, path.c_str()), 0);
  SDL_FreeSurface(surface);
}

// Encodes the callback's pixels with libjpeg at quality 100 through a stdio destination, writing
// one scanline per call. JPEG stays lossy even at this quality, which is why the decoding test
// compares channels within a tolerance.
void writeJpeg(const std::string& path, int w, int h, const PixelAt& pixel) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // libjpeg's standard error manager ends the process on a fatal error instead of returning, so a
  // broken encode stops the whole test run.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults derives the file's colour space from in_color_space, so it has to come after
  // the input format is set.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One scanline buffer of w RGB triples, refilled for each row.
  std::vector<unsigned char> row(w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned rgb = pixel(x, y);
      // Splits 0xRRGGBB into bytes in R, G, B order; for example 0x0177FE becomes 0x01, 0x77,
      // 0xFE. The red byte takes rgb >> 16 unmasked, so callers pass values below 0x1000000.
      row[x * 3] = rgb >> 16, row[x * 3 + 1] = (rgb >> 8) & 255, row[x * 3 + 2] = rgb & 255;
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

// A disc of the given colour on black, centred in a size x size square.
PixelAt disc(int size, unsigned rgb) {
  // Pixel centres lie at x + 0.5. For size 8 the centre is 4.0 and the squared radius is 16, so
  // pixel (0,4) has dx = -3.5, dy = 0.5 and 12.5 <= 16, which colours it, while pixel (0,0) gives
  // 24.5 and stays black.
  return [size, rgb](int x, int y) {
    double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
    return dx * dx + dy * dy <= size * size / 4.0 ? rgb : 0u;
  };
}

PixelAt solid(unsigned rgb) {
  return [rgb](int, int) { return rgb; };
}

// A copy of the logical screen as packed RGB bytes: three per pixel, row after row, with no
// padding. at() relies on that layout.
struct Frame {
  std::string rgb;
  int w = 0, h = 0;
  unsigned at(int x, int y) const {
    // Casting to size_t before multiplying keeps the index out of int arithmetic; in a 1680-wide
    // frame pixel (1,1) starts at (1680 + 1) * 3 = 5043.
    size_t i = (static_cast<size_t>(y) * w + x) * 3;
    // The unsigned char casts stop bytes above 127 from sign-extending where std::string's char is
    // signed.
    return (unsigned char)rgb[i] << 16 | (unsigned char)rgb[i + 1] << 8 | (unsigned char)rgb[i + 2];
  }
};

// Reads the logical screen as it stands. Several tests call this straight after their draws with
// no presentFrame and still expect to see them.
Frame frame() {
  Frame f;
  readScreenPixels(f.rgb, f.w, f.h);
  return f;
}

// A shift of 16 gives red, 8 gives green and 0 gives blue of a 0xRRGGBB value.
int channel(unsigned rgb, int shift) { return (rgb >> shift) & 255; }

// Every test gets window 5, borderless and of the game kind, with a 1680 x 1050 logical screen on
// it. Test files are written under a Data folder relative to the working directory, and sprites
// are loaded back from there with backslash names.
class ScreenTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    // The last argument 0 keeps a driver that is already set in the environment. This has to
    // happen before the window is opened, because SDL reads it when video starts.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(initSprites(), 1);
    ASSERT_EQ(initTransformableSprites(), 1);
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_EQ(openGameScreen(5, 1680, 1050), 1);
    // The return value is ignored, so a Data folder left over from an earlier test does no harm.
    mkdir("Data", 0755);
  }
  void TearDown() override {
    // Closing the window also closes the game screen, as ClosingTheWindowClosesTheScreen shows.
    closeWindow(5);
  }
};

TEST_F(ScreenTest, ClearedFrameCoversTheLogicalScreen) {
  clearScreen(0x0177FE);
  presentFrame();
  Frame f = frame();
  ASSERT_EQ(f.w, 1680);
  ASSERT_EQ(f.h, 1050);
  // The four corners and the centre together show that the cleared frame spans the full logical
  // size.
  for (auto [x, y] : {std::pair{0, 0}, {1679, 0}, {0, 1049}, {1679, 1049}, {840, 525}})
    EXPECT_EQ(f.at(x, y), 0x0177FEu) << x << "," << y;
}

TEST_F(ScreenTest, PresentStretchesTheFrameOverTheWholeWindow) {
  closeWindow(5);
  // The window is now 640 x 400 while the logical screen stays 1680 x 1050, a scale of 640/1680 =
  // 400/1050 ≈ 0.381 on both axes.
  ASSERT_NE(openWindow(5, 0, 0, 640, 400, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
  ASSERT_EQ(openGameScreen(5, 1680, 1050), 1);
  // Placed at (1600,1000), this 80 x 50 sprite covers the logical bottom-right corner. Scaled,
  // that is window columns from about 609.5 and rows from about 381 up to the edge.
  writeBmp("Data/Ecke.bmp", 80, 50, solid(0xFF0000));
  clearScreen(0x0177FE);
  drawSprite(loadSprite(spriteAuto, "Data\\Ecke.bmp", spritePlain), 1600, 1000);
  presentFrame();
  // Read what the window shows, not the logical screen; without a
  // hardware renderer that is the window's own surface.
  SDL_Surface* window = SDL_GetWindowSurface(gameSdlWindow(5));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->w, 640);
  ASSERT_EQ(window->h, 400);
  // A pitch of exactly 640 * 4 makes the flat index y * 640 + x valid.
  ASSERT_EQ(window->pitch, 640 * 4);
  const Uint32* shown = static_cast<const Uint32*>(window->pixels);
  // Masking drops the top byte, which holds no colour.
  EXPECT_EQ(shown[0] & 0xFFFFFF, 0x0177FEu);
  EXPECT_EQ(shown[399 * 640 + 639] & 0xFFFFFF, 0xFF0000u);
  // Window column 600 maps back to logical x ≈ 1575, left of the sprite's 1600, so the background
  // shows there.
  EXPECT_EQ(shown[385 * 640 + 600] & 0xFFFFFF, 0x0177FEu);
}

TEST_F(ScreenTest, BackslashNamesAndNumbering) {
  writeBmp("Data/Eins.bmp", 8, 6, solid(0xFF0000));
  writeBmp("Data/Zwei.bmp", 3, 4, solid(0x00FF00));
  int first = loadSprite(spriteAuto, "Data\\Eins.bmp", spritePlain);
  // Loading the same file once plain and once for transforms gives two separate auto numbers.
  int second = loadSprite(spriteAuto, "Data\\Eins.bmp", spriteForTransform);
  EXPECT_GE(first, 1000);
  EXPECT_GE(second, 1000);
  EXPECT_NE(first, second);
  EXPECT_EQ(spriteWidth(first), 8);
  EXPECT_EQ(spriteHeight(first), 6);
  // A fixed number is replaced by a new load.
  EXPECT_EQ(loadSprite(7, "Data\\Eins.bmp", spritePlain), 7);
  // The second load under number 7 replaces the 8-pixel-wide picture with the 3-pixel-wide one.
  EXPECT_EQ(loadSprite(7, "Data\\Zwei.bmp", spritePlain), 7);
  EXPECT_EQ(spriteWidth(7), 3);
  // A freed auto number is handed out again.
  freeSprite(first);
  EXPECT_FALSE(spriteExists(first));
  // The next auto load takes the freed number rather than a fresh one.
  EXPECT_EQ(loadSprite(spriteAuto, "Data\\Zwei.bmp", spritePlain), first);
}

TEST_F(ScreenTest, MissingOrBrokenFilesGiveNoSprite) {
  writeFile("Data/Kaputt.bmp", "BM this is no picture");
  // A .jpg that is only 14 bytes long, far too short to hold a picture.
  writeFile("Data/Kaputt.jpg", std::string("\xFF\xD8\xFF\xE0 truncated", 14));
  writeBmp("Data/Gut.bmp", 2, 2, solid(0xFFFFFF));
  // "Data" names a folder, not a file.
  for (const char* name : {"Data\\Fehlt.bmp", "Data\\Kaputt.bmp", "Data\\Kaputt.jpg", "Data"}) {
    EXPECT_EQ(loadSprite(spriteAuto, name, spritePlain), 0) << name;
    // Loading into number 3 again on each pass makes it observable every time that a failed load
    // under a fixed number leaves that number empty.
    ASSERT_EQ(loadSprite(3, "Data\\Gut.bmp", spritePlain), 3);
    EXPECT_EQ(loadSprite(3, name, spritePlain), -1) << name;
    EXPECT_FALSE(spriteExists(3)) << name;
  }
  // Unknown handles draw nothing.
  clearScreen(0x123456);
  // After the loop number 3 is empty, and 999 and 77 were never loaded, so none of these three
  // draws changes the cleared frame.
  drawSprite(3, 0, 0);
  drawSpriteTransparent(999, 0, 0);
  drawTransformed(77, 0, 0, 255);
  EXPECT_EQ(frame().at(0, 0), 0x123456u);
  // makeTransformable on a missing sprite returns 0.
  EXPECT_EQ(makeTransformable(3), 0);
}

TEST_F(ScreenTest, OpaqueAndTransparentDraws) {
  // Black corners, red inside: black is transparent until changed.
  writeBmp("Data/Rahmen.bmp", 4, 4, [](int x, int y) {
    return (x == 0 || x == 3) && (y == 0 || y == 3) ? 0x000000u : 0xFF0000u;
  });
  int sprite = loadSprite(spriteAuto, "Data\\Rahmen.bmp", spritePlain);
  clearScreen(0xFFFFFF);
  drawSprite(sprite, 10, 10);
  drawSpriteTransparent(sprite, 20, 10);
  Frame f = frame();
  // The opaque draw copies the black corner as it is.
  EXPECT_EQ(f.at(10, 10), 0x000000u);
  EXPECT_EQ(f.at(11, 11), 0xFF0000u);
  // The transparent draw skips black, so the white ground shows through at its corner.
  EXPECT_EQ(f.at(20, 10), 0xFFFFFFu);
  EXPECT_EQ(f.at(21, 11), 0xFF0000u);
  EXPECT_EQ(f.at(14, 14), 0xFFFFFFu);  // nothing beyond the picture
  // Once red is the transparent colour, the black corners are drawn and the red inside is skipped.
  setTransparentColour(sprite, 0xFF0000);
  drawSpriteTransparent(sprite, 30, 10);
  f = frame();
  EXPECT_EQ(f.at(30, 10), 0x000000u);
  EXPECT_EQ(f.at(31, 11), 0xFFFFFFu);
}

// Opaque draws cut off by each edge, in their order among the other draws:
// a blended draw before one is covered by it, one after lies on top.
TEST_F(ScreenTest, OpaqueDrawsAreCutOffAtEveryEdgeAndKeepTheirOrder) {
  // Each pixel encodes its own place (red = x, green = y, blue 0x55), so a pixel that lands in the
  // wrong spot shows up as a wrong value; (3,2) is 0x030255.
  auto tile = [](int x, int y) { return static_cast<unsigned>(x << 16 | y << 8 | 0x55); };
  writeBmp("Data/Kachel.bmp", 40, 30, tile);
  writeBmp("Data/Punkt.bmp", 4, 4, solid(0xFFFF00));
  int sprite = loadSprite(spriteAuto, "Data\\Kachel.bmp", spritePlain);
  int dot = loadSprite(spriteAuto, "Data\\Punkt.bmp", spritePlain);
  // In order: cut off at the top-left, the top-right, the bottom-left and the bottom-right, then
  // one fully on screen. For example, (1660,-5) loses 20 columns on the right and 5 rows at the
  // top.
  const SDL_Point places[] = {{-13, -7}, {1660, -5}, {-9, 1040}, {1655, 1035}, {800, 500}};
  clearScreen(0x203040);
  drawSpriteTransparent(dot, 810, 510);  // covered by the tile drawn next
  for (const SDL_Point& p : places) drawSprite(sprite, p.x, p.y);
  drawSpriteTransparent(dot, 820, 515);  // on top of it
  Frame f = frame();
  for (const SDL_Point& p : places)
    for (int y = p.y - 2; y < p.y + 32; y++)
      for (int x = p.x - 2; x < p.x + 42; x++) {
        // Margin pixels that fall off the screen are skipped.
        if (x < 0 || y < 0 || x >= 1680 || y >= 1050) continue;
        bool inside = x >= p.x && x < p.x + 40 && y >= p.y && y < p.y + 30;
        // The later dot at 820..823, 515..518 lies inside the tile placed at (800,500), so there
        // it must show over the tile.
        bool onTop = x >= 820 && x < 824 && y >= 515 && y < 519;
        unsigned expected = onTop ? 0xFFFF00u : inside ? tile(x - p.x, y - p.y) : 0x203040u;
        ASSERT_EQ(f.at(x, y), expected) << "at " << x << "," << y;
      }
}

TEST_F(ScreenTest, JpegSpritesDecodeToTheirColours) {
  writeJpeg("Data/Wasser.jpg", 32, 16, [](int x, int) { return x < 16 ? 0x0177FEu : 0xF0C020u; });
  // Number 0 is a valid fixed number, so the 0 returned here means success, unlike the 0 an auto
  // load returns on failure.
  ASSERT_EQ(loadSprite(0, "Data\\Wasser.jpg", spritePlain), 0);
  EXPECT_EQ(spriteWidth(0), 32);
  EXPECT_EQ(spriteHeight(0), 16);
  clearScreen(0);
  drawSprite(0, 100, 200);
  Frame f = frame();
  // Columns 4 and 24 of the sprite sit well away from the colour change at column 16. The
  // tolerance of 6 per channel allows for JPEG's loss.
  for (auto [x, expected] : {std::pair{104, 0x0177FEu}, {124, 0xF0C020u}})
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(channel(f.at(x, 208), shift), channel(expected, shift), 6) << x;
}

TEST_F(ScreenTest, ChangedFileIsDecodedAgain) {
  writeBmp("Data/Bild.bmp", 2, 2, solid(0x00FF00));
  ASSERT_EQ(loadSprite(1, "Data\\Bild.bmp", spritePlain), 1);
  // Same number, same path, new content: the 5-pixel width and the blue colour prove the file was
  // decoded again rather than reused.
  writeBmp("Data/Bild.bmp", 5, 2, solid(0x0000FF));
  ASSERT_EQ(loadSprite(1, "Data\\Bild.bmp", spritePlain), 1);
  EXPECT_EQ(spriteWidth(1), 5);
  clearScreen(0);
  drawSprite(1, 0, 0);
  EXPECT_EQ(frame().at(4, 1), 0x0000FFu);
}

TEST_F(ScreenTest, CollisionIsPixelExact) {
  // Black is the transparent colour by default, so only the discs themselves take part in the
  // collision.
  writeBmp("Data/Kreis.bmp", 40, 40, disc(40, 0xFFFFFF));
  writeBmp("Data/Kugel.bmp", 8, 8, disc(8, 0x202020));
  int circle = loadSprite(spriteAuto, "Data\\Kreis.bmp", spritePlain);
  int ball = loadSprite(spriteAuto, "Data\\Kugel.bmp", spritePlain);
  struct Case {
    int x, y;
    int hits;
  } cases[] = {
      {16, 16, 1},   // inside
      {-7, 16, 1},   // one pixel overlap at the left rim
      {-8, 16, 0},   // edge to edge, no overlap
      {36, 36, 0},   // boxes overlap in the corner, the discs do not
      {31, 31, 1},   // far enough in along the diagonal
      {200, 0, 0},
  };
  for (const Case& c : cases) {
    // With y at 16, the ball's right column at x = 0 covers rows 18..21 and the circle's column 0
    // covers rows 16..23, so an x of -7 overlaps and -8 does not.
    EXPECT_EQ(spritesCollide(circle, 0, 0, ball, c.x, c.y), c.hits) << c.x << "," << c.y;
    // Swapping the arguments and moving both by (100,50) must give the same answer: only the
    // relative position counts.
    EXPECT_EQ(spritesCollide(ball, c.x + 100, c.y + 50, circle, 100, 50), c.hits) << "swapped";
  }
  // An unknown handle never collides.
  EXPECT_EQ(spritesCollide(circle, 0, 0, 4242, 0, 0), 0);
  // The mask follows the transparent colour.
  setTransparentColour(circle, 0xFFFFFF);
  // With white now transparent, only the circle's black corners remain solid, and a ball at
  // (16,16) lies wholly inside the emptied disc.
  EXPECT_EQ(spritesCollide(circle, 0, 0, ball, 16, 16), 0);
  EXPECT_EQ(spritesCollide(circle, 0, 0, ball, 36, 36), 1);  // black corners now count
}

TEST_F(ScreenTest, TransformedRotationAboutTheCentre) {
  // Red top row on black: a heading of 90 turns it to the right edge.
  writeBmp("Data/Pfeil.bmp", 20, 20, [](int, int y) { return y < 2 ? 0xFF0000u : 0x0000FFu; });
  int picture = loadSprite(spriteAuto, "Data\\Pfeil.bmp", spriteForTransform);
  // Two transformable handles made from one picture keep separate angles.
  int a = makeTransformable(picture), b = makeTransformable(picture);
  ASSERT_GT(a, 0);
  ASSERT_NE(a, b);
  clearScreen(0);
  beginTransformed();
  // With smoothing off, edge pixels keep their exact colours, which lets the checks below use
  // EXPECT_EQ.
  setTransformedSmoothing(0);
  setBlendMode(blendNormal);
  rotateTransformed(a, 45, rotateSet);
  // Setting 45 and then adding 45 gives 90.
  rotateTransformed(a, 45, rotateAdd);
  drawTransformed(a, 100, 100, 255);
  drawTransformed(b, 200, 100, 255);  // its own angle, still 0
  endTransformed();
  Frame f = frame();
  // At 90 the red top rows now lie along the right column of the 20 x 20 draw at x = 119, so the
  // turn is clockwise on screen.
  EXPECT_EQ(f.at(119, 110), 0xFF0000u);
  EXPECT_EQ(f.at(110, 100), 0x0000FFu);
  EXPECT_EQ(f.at(210, 100), 0xFF0000u);
  EXPECT_EQ(f.at(219, 110), 0x0000FFu);
}

TEST_F(ScreenTest, OpacityAndBlendModes) {
  // Grey 100 over a ground of red 100: additive blending gives red 200 and green 100. Normal
  // blending at alpha 128 gives red 100 * 127/255 + 100 * 128/255 ≈ 100 and green 100 * 128/255 ≈
  // 50. Alpha 0 leaves the ground alone.
  writeBmp("Data/Grau.bmp", 10, 10, solid(0x646464));
  int handle = makeTransformable(loadSprite(spriteAuto, "Data\\Grau.bmp", spriteForTransform));
  clearScreen(0x640000);
  beginTransformed();
  setBlendMode(blendAdditive);
  drawTransformed(handle, 0, 0, 255);
  setBlendMode(blendNormal);
  drawTransformed(handle, 20, 0, 128);
  drawTransformed(handle, 40, 0, 0);
  endTransformed();
  Frame f = frame();
  unsigned added = f.at(5, 5), mixed = f.at(25, 5);
  EXPECT_NEAR(channel(added, 16), 200, 2);
  EXPECT_NEAR(channel(added, 8), 100, 2);
  EXPECT_NEAR(channel(mixed, 16), 100, 2);
  EXPECT_NEAR(channel(mixed, 8), 50, 2);
  EXPECT_EQ(f.at(45, 5), 0x640000u);
}

// Unturned draws take a shortcut past the rotation; a picture that looks
// the same turned by a quarter must come out the same either way.
TEST_F(ScreenTest, UnturnedDrawsBlendLikeTurnedOnes) {
  // Bars fill the middle 8 columns and the middle 8 rows. The ring index max(|x - 11.5|, |y -
  // 11.5|) does not change under quarter turns about the centre, so the picture is the same at
  // every angle; for example, (8,0) is on a bar with ring 11, which is odd, so it is 0x30A0F0.
  writeBmp("Data/Kreuz.bmp", 24, 24, [](int x, int y) {
    bool bar = (x >= 8 && x < 16) || (y >= 8 && y < 16);
    int ring = static_cast<int>(std::max(std::abs(x - 11.5), std::abs(y - 11.5)));
    return bar ? (ring % 2 ? 0x30A0F0u : 0xC04010u) : 0u;
  });
  int picture = loadSprite(spriteAuto, "Data\\Kreuz.bmp", spriteForTransform);
  int handle = makeTransformable(picture);
  for (int blend : {blendAdditive, blendNormal})
    for (int smooth : {0, 1})
      for (int alpha : {255, 90}) {
        SCOPED_TRACE(testing::Message() << "blend " << blend << " smooth " << smooth << " alpha " << alpha);
        clearScreen(0x406080);
        beginTransformed();
        setBlendMode(blend);
        setTransformedSmoothing(smooth);
        const double angles[] = {0, 90, 180, 270, 360};
        for (int i = 0; i < 5; i++) {
          rotateTransformed(handle, angles[i], rotateSet);
          // The five copies stand 40 pixels apart, at x = 100, 140, … 260.
          drawTransformed(handle, 100 + 40 * i, 100, alpha);
        }
        endTransformed();
        Frame f = frame();
        // Guards against a frame with nothing drawn, where every comparison would pass trivially.
        EXPECT_NE(f.at(112, 112), 0x406080u) << "the picture was drawn";
        for (int i = 1; i < 5; i++)
          for (int y = 96; y < 128; y++)
            for (int x = 96; x < 128; x++)
              ASSERT_EQ(f.at(x + 40 * i, y), f.at(x, y)) << "angle " << angles[i] << " at " << x << "," << y;
      }
}

// Faded unturned draws are mixed into the frame by our own code; the same
// draws turned by a half go through SDL's blitter and must match them
// exactly, over bright and dark ground, and cut off at the screen's edges.
TEST_F(ScreenTest, FadedDrawsMixLikeSdlsBlitter) {
  writeBmp("Data/Grund.bmp", 256, 256, [](int x, int y) {
    // Red = x, green = y and blue = the low byte of x * y, so the ground under each splash runs
    // from dark to bright and no two pixels of a tile are alike.
    return static_cast<unsigned>(x << 16 | y << 8 | ((x * y) & 255));
  });
  writeBmp("Data/Spritzer.bmp", 24, 24, [](int x, int y) {
    // bx and by are the distances to the nearest edges. They do not change when x becomes 23 - x
    // or y becomes 23 - y, so the splash is identical after a half turn and the 180-degree draws
    // must match the unturned ones.
    int bx = std::min(x, 23 - x), by = std::min(y, 23 - y);
    const unsigned colours[] = {0xF0E0C0, 0x30A0F0, 0xC04010, 0x808080};
    // Pixels with bx + by < 3 are the black, transparent corners.
    return bx + by < 3 ? 0u : colours[(bx * 3 + by) % 4];
  });
  int ground = loadSprite(spriteAuto, "Data\\Grund.bmp", spritePlain);
  int handle = makeTransformable(loadSprite(spriteAuto, "Data\\Spritzer.bmp", spriteForTransform));
  // The second and later places are cut off at the left, the top-right and the bottom-right.
  const SDL_Point places[] = {{300, 300}, {500, 200}, {-7, 500}, {1670, -9}, {1660, 1040}};
  auto drawAll = [&](double angle, int blend, int alpha) {
    // The ground is tiled every 256 pixels, so each call starts from the same frame.
    for (int x = 0; x < 1680; x += 256)
      for (int y = 0; y < 1050; y += 256) drawSprite(ground, x, y);
    beginTransformed();
    setBlendMode(blend);
    setTransformedSmoothing(1);
    rotateTransformed(handle, angle, rotateSet);
    for (const SDL_Point& p : places) drawTransformed(handle, p.x, p.y, alpha);
    // This draw overlaps the first splash, so mixing over pixels that were already mixed is
    // compared as well.
    drawTransformed(handle, 311, 306, alpha);  // over the first one
    endTransformed();
    return frame();
  };
  for (int blend : {blendAdditive, blendNormal})
    for (int alpha : {1, 77, 200, 254}) {
      SCOPED_TRACE(testing::Message() << "blend " << blend << " alpha " << alpha);
      Frame mixed = drawAll(0, blend, alpha), blitted = drawAll(180, blend, alpha);
      // At alpha 1 the mix can round back to the ground colour, so the check that something was
      // drawn is skipped there.
      if (alpha > 1) {
        EXPECT_NE(mixed.at(312, 312), drawAll(0, blend, 0).at(312, 312)) << "drawn";
      }
      for (const SDL_Point& p : places)
        for (int y = std::max(p.y, 0); y < std::min(p.y + 24, 1050); y++)
          for (int x = std::max(p.x, 0); x < std::min(p.x + 24, 1680); x++)
            ASSERT_EQ(mixed.at(x, y), blitted.at(x, y)) << "at " << x << "," << y;
    }
}

// Smoothly turned opaque draws are laid into the frame by our own code; SDL's
// software renderer, drawing the same picture over the same ground on a
// surface of its own, is the reference. Angles of all four quarters, and
// places cut off by each edge of the screen.
TEST_F(ScreenTest, TurnedDrawsLayLikeSdlsRotation) {
  // A varied ground (red from x * 7, green from y * 5) makes any misplaced or wrongly mixed pixel
  // stand out.
  auto ground = [](int x, int y) { return static_cast<Uint32>((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | 0x40; };
  auto hull = [](int x, int y) {
    // An ellipse with radii 12 and 27 about (30,30). Rows above 10 get a lighter colour, so the
    // direction of the turn shows.
    double dx = (x + 0.5 - 30) / 12, dy = (y + 0.5 - 30) / 27;
    if (dx * dx + dy * dy >= 1) return 0xFF00FFu;  // the transparent colour
    return y < 10 ? 0xF0E0C0u : ((x + y) % 7 < 3 ? 0x603010u : 0x8A5A2Au);
  };
  writeBmp("Data/Boden.bmp", 1680, 1050, ground);
  writeBmp("Data/Rumpf.bmp", 60, 60, hull);
  int groundSprite = loadSprite(spriteAuto, "Data\\Boden.bmp", spritePlain);
  int picture = loadSprite(spriteAuto, "Data\\Rumpf.bmp", spriteForTransform);
  setTransparentColour(picture, 0xFF00FF);
  int handle = makeTransformable(picture);
  struct Draw { double angle; int x, y; };
  // The angles cover all four quarters, including negative and fractional ones. The last four
  // places are cut off at the left (-25), the right (1650 + 60 > 1680), the top (-30) and the
  // bottom (1020 + 60 > 1050).
  const Draw draws[] = {{17, 100, 100},     {45, 200, 100},   {123.4, 300, 100}, {-200.7, 400, 100},
                        {359.5, 500, 100},  {271.25, 600, 100}, {33, -25, 400},  {210, 1650, 500},
                        {300.5, 800, -30},  {77.7, 900, 1020}};
  drawSprite(groundSprite, 0, 0);
  beginTransformed();
  setBlendMode(blendNormal);
  setTransformedSmoothing(1);
  for (const Draw& d : draws) {
    rotateTransformed(handle, d.angle, rotateSet);
    drawTransformed(handle, d.x, d.y, 255);
  }
  endTransformed();
  Frame ours = frame();

  // The reference draws into its own ARGB surface, filled with the same ground at full opacity.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1680, 1050, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 1050; ++y)
    for (int x = 0; x < 1680; ++x)
      static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = 0xFF000000u | ground(x, y);
  SDL_Renderer* reference = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(reference, nullptr);
  std::vector<Uint32> argb(60 * 60);
  for (int i = 0; i < 3600; ++i) {
    Uint32 rgb = hull(i % 60, i / 60);
    // Magenta keeps an alpha of 0 so the reference blend leaves the ground there, matching the
    // transparent colour on our side; every other pixel is fully opaque.
    argb[i] = rgb == 0xFF00FFu ? rgb : 0xFF000000u | rgb;
  }
  SDL_Texture* texture = SDL_CreateTexture(reference, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 60, 60);
  SDL_UpdateTexture(texture, nullptr, argb.data(), 60 * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Linear scaling corresponds to smoothing 1 on our side.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  for (const Draw& d : draws) {
    SDL_Rect place{d.x, d.y, 60, 60};
    // SDL_RenderCopyEx turns clockwise by the angle in degrees about the centre of the destination
    // rectangle when no centre is given.
    SDL_RenderCopyEx(reference, texture, nullptr, &place, d.angle, nullptr, SDL_FLIP_NONE);
  }
  SDL_RenderPresent(reference);
  int drawn = 0, worst = 0;
  for (int y = 0; y < 1050; ++y)
    for (int x = 0; x < 1680; ++x) {
      Uint32 theirs = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
      unsigned mine = ours.at(x, y);
      // Counts the pixels our draws changed; the maximum below is the worst difference in any one
      // channel.
      drawn += mine != ground(x, y);
      // Shifts 0, 8 and 16 only, so the alpha byte of the reference is ignored.
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(channel(mine, shift) - channel(theirs, shift)));
    }
  SDL_DestroyRenderer(reference);
  SDL_FreeSurface(surface);
  // One hull covers about π * 12 * 27 ≈ 1018 pixels; even with four of the ten hulls cut off, more
  // than 6 * 900 changed pixels are expected.
  EXPECT_GT(drawn, 6 * 900) << "the hulls were drawn";
  // SDL's blitter may mix a half-covered edge pixel by a slightly
  // different formula on another processor; the turn itself must match.
  EXPECT_LE(worst, 1);
}

TEST_F(ScreenTest, ClosedScreenIgnoresDrawsAndReopensWithSprites) {
  writeBmp("Data/Gelb.bmp", 4, 4, solid(0xFFFF00));
  int sprite = loadSprite(spriteAuto, "Data\\Gelb.bmp", spritePlain);
  clearScreen(0);
  drawSprite(sprite, 0, 0);
  closeGameScreen();
  EXPECT_FALSE(gameScreenOpen());
  // With the screen closed, these calls are expected to change nothing and fail quietly.
  clearScreen(0xFFFFFF);
  drawSprite(sprite, 0, 0);
  presentFrame();
  std::string rgb;
  int w = 1, h = 1;
  // w and h start at 1, so the call has values it could change; only the empty string is checked.
  EXPECT_FALSE(readScreenPixels(rgb, w, h));
  EXPECT_TRUE(rgb.empty());
  EXPECT_FALSE(saveScreenshotBmp(dir.file("none.bmp")));
  // Reopening on the same window keeps the sprites loaded before the close usable.
  ASSERT_EQ(openGameScreen(5, 1680, 1050), 1);
  clearScreen(0);
  drawSprite(sprite, 8, 8);
  EXPECT_EQ(frame().at(9, 9), 0xFFFF00u);
}

TEST_F(ScreenTest, ClosingTheWindowClosesTheScreen) {
  closeWindow(5);
  EXPECT_FALSE(gameScreenOpen());
  clearScreen(0);  // harmless
  // Window 5 no longer exists, so the screen cannot open on it and the call returns 0.
  EXPECT_EQ(openGameScreen(5, 1680, 1050), 0);
}

TEST_F(ScreenTest, ScreenshotHoldsTheFrame) {
  clearScreen(0x0177FE);
  writeBmp("Data/Rot.bmp", 30, 20, solid(0xFF0000));
  drawSprite(loadSprite(spriteAuto, "Data\\Rot.bmp", spritePlain), 1600, 1000);
  presentFrame();
  ASSERT_TRUE(saveScreenshotBmp(dir.file("shot.bmp")));
  SDL_Surface* loaded = SDL_LoadBMP(dir.file("shot.bmp").c_str());
  ASSERT_NE(loaded, nullptr);
  // Converting to RGB888 makes the pixel reads below independent of the format the BMP was stored
  // in.
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(shot->w, 1680);
  EXPECT_EQ(shot->h, 1050);
  auto pixel = [shot](int x, int y) {
    return static_cast<Uint32*>(shot->pixels)[y * shot->pitch / 4 + x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(10, 10), 0x0177FEu);
  EXPECT_EQ(pixel(1610, 1010), 0xFF0000u);
  SDL_FreeSurface(shot);
}

}  // namespace
