// Texts, boxes and flood fills on images and on the match screen; fonts.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "game/embedded.h"
#include "platform/screen/drawing.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

namespace {

// A w x h BMP of one colour, as bytes, for decodeImageFromMemory.
std::string bmpBytes(int w, int h, unsigned rgb) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_FillRect(surface, nullptr, rgb);
  // A memory stream cannot grow, so the buffer is sized well past the pixel bytes plus a header;
  // for a 3 x 2 image that is 64 + 48 bytes before trimming.
  std::string bytes(64 + w * h * 4 * 2, '\0');
  SDL_RWops* out = SDL_RWFromMem(&bytes[0], static_cast<int>(bytes.size()));
  SDL_SaveBMP_RW(surface, out, 0);
  // SDL_RWtell after the save is the number of bytes written, so the unused zero tail is cut and
  // the decoder sees only the BMP.
  bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(surface);
  return bytes;
}

// Returns whatever decodeImageFromMemory returns: nonzero on success (the tests see 1 for image 0
// and 4 for image 4) and 0 on failure.
int makeImage(int number, int w, int h, unsigned rgb) {
  std::string bytes = bmpBytes(w, h, rgb);
  return decodeImageFromMemory(number, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());
}

// Rows of an image as text: '#' where the pixel has the colour.
std::string picture(int image, unsigned rgb) {
  std::string rows;
  for (int y = 0; y < imageHeight(image); ++y) {
    // imagePixel gives the colour as an int 0xRRGGBB and -1 outside the image, hence the cast;
    // each row ends in '\n', so a 3 x 2 image matching everywhere reads "###\n###\n".
    for (int x = 0; x < imageWidth(image); ++x)
      rows += imagePixel(image, x, y) == static_cast<int>(rgb) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// The text tests count this set: the blue background and a white glyph give 2, an opaque
// background adds black, and smoothed glyph edges add more shades.
std::set<int> coloursIn(int image) {
  std::set<int> colours;
  for (int y = 0; y < imageHeight(image); ++y)
    for (int x = 0; x < imageWidth(image); ++x) colours.insert(imagePixel(image, x, y));
  return colours;
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Overwrite 0 keeps a driver already chosen outside the test; the dummy driver lets SDL video
    // start without a display, and initSprites must succeed before images or fonts are used.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(initSprites(), 1);
  }
  // Frees every image and font, so each test starts with empty slots.
  void TearDown() override { freeAllImagesAndFonts(); }
};

TEST_F(DrawingTest, ImagesDecodeAndReplace) {
  EXPECT_EQ(decodeImageFromMemory(0, menuPictureJpeg, menuPictureJpegSize), 1);
  EXPECT_EQ(imageWidth(0), 250);
  EXPECT_EQ(imageHeight(0), 181);
  int w = 0, h = 0;
  EXPECT_NE(imagePixels(0, w, h), nullptr);
  EXPECT_EQ(w * h, 250 * 181);
  // Replacing slot 0 with a 3 x 2 image must change its version number, so anything keyed to the
  // old version sees the change.
  unsigned before = imageVersion(0);
  EXPECT_EQ(makeImage(0, 3, 2, 0x102030), 1);
  EXPECT_EQ(imageWidth(0), 3);
  EXPECT_EQ(imagePixel(0, 2, 1), 0x102030);
  EXPECT_NE(imageVersion(0), before);
  // x = 3 is one past the 3-pixel width and x = -1 is before the start; both read -1, not a
  // colour.
  EXPECT_EQ(imagePixel(0, 3, 0), -1);
  EXPECT_EQ(imagePixel(0, -1, 0), -1);
  EXPECT_EQ(makeImage(4, 1, 1, 0), 4);
  // Starts with the JPEG start marker but holds no real image, so decoding fails.
  const unsigned char garbage[] = {0xFF, 0xD8, 1, 2, 3, 4, 5};
  EXPECT_EQ(decodeImageFromMemory(5, garbage, sizeof garbage), 0);
  // Only the first 40 bytes of a valid JPEG: a truncated file must fail as well.
  EXPECT_EQ(decodeImageFromMemory(5, menuPictureJpeg, 40), 0);
  // Failed decodes leave slot 5 empty, with no pixels to hand out.
  EXPECT_FALSE(imageExists(5));
  EXPECT_EQ(imagePixels(5, w, h), nullptr);
}

TEST_F(DrawingTest, HugeJpegHeaderIsRefused) {
  std::string bytes(reinterpret_cast<const char*>(menuPictureJpeg), menuPictureJpegSize);
  // In a baseline JPEG the FF C0 frame header is followed by a two-byte length and one precision
  // byte, then two-byte height and width, so offsets 5 to 8 are the dimensions.
  size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (int i = 5; i <= 8; ++i) bytes[frame + i] = '\xEA';  // 60138 x 60138
  // The decoder must return 0 for such dimensions, and slot 6 stays empty.
  EXPECT_EQ(decodeImageFromMemory(6, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()),
            0);
  EXPECT_FALSE(imageExists(6));
}

TEST_F(DrawingTest, LoadImageReadsGameFileNames) {
  TempDir dir;
  ASSERT_EQ(system("mkdir -p Data"), 0);
  writeFile("Data/Brigg.bmp", bmpBytes(150, 150, 0xFFFFFF));
  // The name uses a backslash as game files do, while the file was written as Data/Brigg.bmp; a
  // result of 1 shows the loader finds it.
  EXPECT_EQ(loadImage(1, "Data\\Brigg.bmp"), 1);
  EXPECT_EQ(imageWidth(1), 150);
  // A missing file returns 0 and makes no image.
  EXPECT_EQ(loadImage(2, "Data\\Fehlt.bmp"), 0);
  EXPECT_FALSE(imageExists(2));
}

TEST_F(DrawingTest, RoundBoxRadiiAreCutToHalfTheSize) {
  makeImage(1, 12, 8, 0);
  makeImage(2, 12, 8, 0);
  ASSERT_EQ(beginImageDrawing(1), 1);
  // The box is 10 x 6, so half its size is 5 x 3, exactly the radii image 2 gets; equal pictures
  // show radii of 100 are cut down to those.
  fillRoundBox(1, 1, 10, 6, 100, 100, 0xFFFFFF);
  endDrawing();
  ASSERT_EQ(beginImageDrawing(2), 1);
  fillRoundBox(1, 1, 10, 6, 5, 3, 0xFFFFFF);
  endDrawing();
  EXPECT_EQ(picture(1, 0xFFFFFF), picture(2, 0xFFFFFF));
  // Rounded: the corner pixels stay black, the middle row is full.
  EXPECT_EQ(imagePixel(1, 1, 1), 0);
  // The box starts at x = 1 and is 10 wide, so x = 1 and x = 10 are its first and last columns and
  // x = 11 lies outside.
  EXPECT_EQ(imagePixel(1, 1, 4), 0xFFFFFF);
  EXPECT_EQ(imagePixel(1, 10, 4), 0xFFFFFF);
  EXPECT_EQ(imagePixel(1, 11, 4), 0);
}

TEST_F(DrawingTest, BoxesOfNegativeWidthGrowToTheLeft) {
  makeImage(1, 10, 3, 0);
  ASSERT_EQ(beginImageDrawing(1), 1);
  // Width -5 from x = 8 covers x = 3 to 7, as the expected "...#####.." row shows; zero radii give
  // a plain rectangle.
  fillRoundBox(8, 0, -5, 1, 0, 0, 0xFF0000);
  // fillBox has no rounding: four pixels, x = 0 to 3, in row 1.
  fillBox(0, 1, 4, 1, 0x00FF00);
  fillRoundBox(0, 2, 0, 1, 4, 4, 0x0000FF);  // zero width: nothing
  endDrawing();
  EXPECT_EQ(picture(1, 0xFF0000), "...#####..\n..........\n..........\n");
  EXPECT_EQ(picture(1, 0x00FF00), "..........\n####......\n..........\n");
  EXPECT_EQ(picture(1, 0x0000FF), "..........\n..........\n..........\n");
}

TEST_F(DrawingTest, FloodFillStaysInsideFourConnectedArea) {
  // The ring leaves (4,3) white; it touches the white inside pixel (3,2) only corner to corner.
  makeImage(1, 6, 5, 0xFFFFFF);
  ASSERT_EQ(beginImageDrawing(1), 1);
  // A ring of black with a diagonal-only gap at the bottom right corner.
  fillBox(1, 1, 4, 1, 0);
  fillBox(1, 1, 1, 3, 0);
  fillBox(1, 3, 3, 1, 0);
  fillBox(4, 1, 1, 2, 0);
  // A four-connected fill from the corner reaches (4,3) from outside but cannot step diagonally to
  // (3,2), so (2,2) and (3,2) stay white.
  floodFill(0, 0, 0x0177FE);
  floodFill(5, 4, 0x0177FE);  // already filled: nothing changes
  endDrawing();
  EXPECT_EQ(picture(1, 0x0177FE),
            "######\n"
            "#....#\n"
            "#....#\n"
            "#...##\n"
            "######\n");
  EXPECT_EQ(picture(1, 0xFFFFFF),
            "......\n"
            "......\n"
            "..##..\n"
            "......\n"
            "......\n");
}

TEST_F(DrawingTest, DrawingStartsOnlyOnSomething) {
  EXPECT_EQ(beginDrawing(), 0);  // no screen
  // Image 9 was never made, so it cannot be a drawing target either.
  EXPECT_EQ(beginImageDrawing(9), 0);
  fillBox(0, 0, 5, 5, 0xFFFFFF);  // nowhere to draw: harmless
  drawText(0, 0, "x");
  floodFill(0, 0, 0);
  // endDrawing without a started drawing must be tolerated as well.
  endDrawing();
}

TEST_F(DrawingTest, FontsHaveTheirPixelHeight) {
  // loadFont returns the slot it filled; fontPoints of slot 8, never loaded, is 0.
  ASSERT_EQ(loadFont(1, "Arial", 12, 0), 1);
  ASSERT_EQ(loadFont(2, "Arial", 50, 0), 2);
  EXPECT_EQ(fontPoints(2), 50);
  EXPECT_EQ(fontPoints(8), 0);
  makeImage(1, 10, 10, 0);
  ASSERT_EQ(beginImageDrawing(1), 1);
  // No setFont yet, so this measures the default font.
  int defaultHeight = textHeight("W");
  setFont(2);
  int large = textHeight("W");
  int wide = textWidth("Warten auf Spieler");
  setFont(1);
  int small = textHeight("W");
  endDrawing();
  // 50 points at 96 dpi are 67 pixels; a line is a little taller.
  EXPECT_GE(large, 67);
  EXPECT_LE(large, 85);
  EXPECT_GE(small, 16);
  EXPECT_LE(small, 21);
  // "Arial" is served by its metric twin at 50 * 96 / 72 pixels.
  const char* twin = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  // 50 points at 96 dpi round to 67 pixels; width and height must match the game's measures
  // exactly, so the game must draw "Arial" with this font at this size.
  if (TTF_Font* reference = TTF_OpenFont(twin, 67)) {
    int rw = 0, rh = 0;
    TTF_SizeUTF8(reference, "Warten auf Spieler", &rw, &rh);
    EXPECT_EQ(wide, rw);
    EXPECT_EQ(large, rh);
    TTF_CloseFont(reference);
  } else {
    // Without the font file the test fails instead of skipping.
    ADD_FAILURE() << "no Liberation Sans";
  }
  EXPECT_GE(defaultHeight, 12);
  EXPECT_LE(defaultHeight, 18);
}

TEST_F(DrawingTest, EachDrawingStartsWhiteInTheDefaultFont) {
  loadFont(2, "Arial", 50, 0);
  makeImage(1, 40, 30, 0x0177FE);
  ASSERT_EQ(beginImageDrawing(1), 1);
  int defaultHeight = textHeight("W");
  setFont(2);
  setFrontColour(0xFF0000);
  setTextTransparent(1);
  endDrawing();
  // The font, colour and transparency set in the first drawing must not carry over: the height
  // matches the default font again.
  ASSERT_EQ(beginImageDrawing(1), 1);
  EXPECT_EQ(textHeight("W"), defaultHeight);
  // No colour given, so the text takes the front colour, which must be white again, not the red
  // set before.
  drawText(2, 2, "W");
  endDrawing();
  std::set<int> colours = coloursIn(1);
  EXPECT_TRUE(colours.count(0xFFFFFF));  // white glyph
  EXPECT_TRUE(colours.count(0x000000));  // opaque black background
  EXPECT_FALSE(colours.count(0xFF0000));
}

TEST_F(DrawingTest, TextBackgroundAndQuality) {
  loadFont(1, "Arial", 30, 0);
  // Same size twice, the second with fontHighQuality, so the cases differ only in quality.
  loadFont(3, "Arial", 30, fontHighQuality);
  struct Case {
    int font;
    bool transparent;
    bool blackBackground;
    bool inBetweenShades;
  } cases[] = {{1, true, false, false}, {1, false, true, false}, {3, true, false, true}};
  // Transparent text with font 1 leaves only white and blue; opaque adds black; the high-quality
  // font blends glyph edges into the blue, giving more than 3 colours.
  for (const Case& c : cases) {
    // The image is remade for each case so earlier text cannot count.
    makeImage(1, 120, 60, 0x0177FE);
    ASSERT_EQ(beginImageDrawing(1), 1);
    setFont(c.font);
    setTextTransparent(c.transparent);
    drawText(5, 5, "Kaperwind", 0xFFFFFF);
    endDrawing();
    std::set<int> colours = coloursIn(1);
    EXPECT_TRUE(colours.count(0xFFFFFF)) << c.font;
    EXPECT_EQ(colours.count(0) == 1, c.blackBackground) << c.font;
    EXPECT_EQ(colours.size() > 3, c.inBetweenShades) << c.font << " " << colours.size();
  }
}

class ScreenDrawingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // A borderless game window at 1680 x 1050 with the game screen on it; beginDrawing then
    // targets that screen.
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_EQ(openGameScreen(5, 1680, 1050), 1);
  }
  void TearDown() override {
    closeWindow(5);
    DrawingTest::TearDown();
  }
  unsigned at(int x, int y) {
    std::string rgb;
    int w, h;
    readScreenPixels(rgb, w, h);
    // Pixels come packed as RGB, 3 bytes each, row by row: (850,125) at width 1680 is byte (125 *
    // 1680 + 850) * 3 = 632550.
    size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return (unsigned char)rgb[i] << 16 | (unsigned char)rgb[i + 1] << 8 | (unsigned char)rgb[i + 2];
  }
};

TEST_F(ScreenDrawingTest, BoxesAndTextsOnTheScreen) {
  loadFont(2, "Arial", 50, 0);
  clearScreen(0x0177FE);
  ASSERT_EQ(beginDrawing(), 1);
  // x 1000 with width -200 spans x = 800 to 999, y = 100 to 149, with corners of radius 4.
  fillRoundBox(1000, 100, -200, 50, 4, 4, 0x00FF00);
  setFont(2);
  setTextTransparent(0);
  drawText(100, 500, "You Win!", 0x2C2C36);
  int w = textWidth("You Win!"), h = textHeight("You Win!");
  endDrawing();
  EXPECT_EQ(at(850, 125), 0x00FF00u);
  EXPECT_EQ(at(999, 125), 0x00FF00u);
  EXPECT_EQ(at(1000, 125), 0x0177FEu);
  // (800,100) is the box's top-left pixel, cut away by the rounding.
  EXPECT_EQ(at(800, 100), 0x0177FEu);  // rounded corner
  EXPECT_EQ(at(100, 500 + h - 1), 0x000000u);  // opaque text background
  EXPECT_EQ(at(100 + w - 1, 500 + h - 1), 0x000000u);
  // One pixel past the label's width the background shows again.
  EXPECT_EQ(at(100 + w + 1, 500), 0x0177FEu);
  // The same label drawn again in the next frame looks the same.
  std::string first, second;
  int fw, fh;
  readScreenPixels(first, fw, fh);
  clearScreen(0x0177FE);
  ASSERT_EQ(beginDrawing(), 1);
  // setTextTransparent(0) is not repeated; each drawing starts opaque, so the label must come out
  // the same.
  fillRoundBox(1000, 100, -200, 50, 4, 4, 0x00FF00);
  setFont(2);
  drawText(100, 500, "You Win!", 0x2C2C36);
  endDrawing();
  readScreenPixels(second, fw, fh);
  // == inside EXPECT_TRUE, so a failure does not print both screen buffers.
  EXPECT_TRUE(first == second);
}

TEST_F(ScreenDrawingTest, NoDrawingWithoutTheScreen) {
  // With the game screen closed, beginDrawing fails and the drawing calls after it do nothing.
  closeGameScreen();
  EXPECT_EQ(beginDrawing(), 0);
  fillBox(0, 0, 10, 10, 0xFFFFFF);
  drawText(0, 0, "Warten auf Spieler");
  endDrawing();
  ASSERT_EQ(openGameScreen(5, 1680, 1050), 1);
  clearScreen(0x0177FE);
  ASSERT_EQ(beginDrawing(), 1);
  drawText(10, 10, "Spieler 1");  // texts survive the screen being reopened
  endDrawing();
  // Black at (10,10) is the opaque background of the text, drawn in the default font after the
  // screen was reopened.
  EXPECT_EQ(at(10, 10), 0x000000u);
}

}  // namespace
