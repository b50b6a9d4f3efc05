// The generated game data: every file the game reads, with the sizes,
// transparent backgrounds, tiling and looping it relies on, the sounds
// and menu picture inside the program, and the delivered data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "game/embedded.h"
#include "platform/screen/drawing.h"
#include "platform/store/prefs.h"
#include "tests/support.h"
#include "tools/fourier.h"

namespace fs = std::filesystem;

namespace {

const char* const effectPictures[][3] = {
    // file, width x height, background
    {"Explo1.bmp", "150", "black"},
    {"Explo2.bmp", "150", "black"},
    {"Schuss.bmp", "8", "black"},
    {"Kreis.bmp", "40", "black"},
    {"Flamme.bmp", "50", "black"},
    {"Kanonenschusstreffersplitterundrauchbild.bmp", "32", "black"},
    {"Kanonenschusstreffersplitterundrauchbild2.bmp", "32", "black"},
    {"WasserAnimation.bmp", "24", "black"},
};

uint32_t little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; i--) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

std::string dataPath(const std::string& name) { return gameDir() + "/Data/" + name; }

// Loads a picture through the game's own image loader as image 900.
struct Loaded {
  int w = 0, h = 0;
  std::vector<int> pixels;
  explicit Loaded(const std::string& path) {
    if (!loadImage(900, path)) return;
    w = imageWidth(900);
    h = imageHeight(900);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) pixels.push_back(imagePixel(900, x, y));
    freeImage(900);
  }
  int at(int x, int y) const { return pixels[y * w + x]; }
  int channel(int x, int y, int c) const { return (at(x, y) >> (16 - 8 * c)) & 0xFF; }
};

double columnDifference(const Loaded& a, int ca, int cb) {
  double sum = 0;
  for (int y = 0; y < a.h; y++)
    for (int c = 0; c < 3; c++) sum += std::abs(a.channel(ca, y, c) - a.channel(cb, y, c));
  return sum / (a.h * 3);
}

double rowDifference(const Loaded& a, int ra, int rb) {
  double sum = 0;
  for (int x = 0; x < a.w; x++)
    for (int c = 0; c < 3; c++) sum += std::abs(a.channel(x, ra, c) - a.channel(x, rb, c));
  return sum / (a.w * 3);
}

double frameDifference(const Loaded& a, const Loaded& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); i++)
    for (int c = 0; c < 3; c++) sum += std::abs(((a.pixels[i] >> (8 * c)) & 0xFF) - ((b.pixels[i] >> (8 * c)) & 0xFF));
  return sum / (a.pixels.size() * 3);
}

std::string seaFrame(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "Wasser1/Water_058_c_%04d.jpg", n);
  return dataPath(name);
}

std::string generator() { return gameDir() + "/../kaperwind_assets"; }

int runGenerator(const std::string& folder) {
  std::string command = "'" + generator() + "' '" + folder + "' '" + folder + "/embedded.cpp'";
  return std::system(command.c_str());
}

// One generator run into an empty folder, shared by the tests of this
// program: the data file as delivered, whatever players did to the one
// in the game folder.
struct FreshRun {
  std::string path;
  int result = -1;
  FreshRun() {
    char pattern[] = "/tmp/kaperwind-assets-XXXXXX";
    path = mkdtemp(pattern);
    result = runGenerator(path);
  }
  ~FreshRun() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const FreshRun& freshRun() {
  static FreshRun run;
  return run;
}

std::string deliveredDataFile() { return freshRun().path + "/Kaperwind-SchiffDaten.ini"; }

std::vector<std::string> shipClassNames() {
  std::vector<std::string> names;
  if (!openPrefs(deliveredDataFile())) return names;
  if (examineGroups())
    while (nextGroup())
      if (groupName() != "Einstellungen" && groupName() != "Highscore") names.push_back(groupName());
  closePrefs();
  return names;
}

struct Wav {
  uint32_t format = 0, channels = 0, rate = 0, bits = 0, dataSize = 0;
  std::vector<uint8_t> samples;
};

Wav parseWav(const unsigned char* bytes, size_t size) {
  Wav wav;
  std::string file(reinterpret_cast<const char*>(bytes), size);
  if (size < 12 || file.compare(0, 4, "RIFF") || file.compare(8, 4, "WAVE")) return wav;
  EXPECT_EQ(little(file, 4, 4) + 8, size);
  for (size_t at = 12; at + 8 <= size;) {
    std::string tag = file.substr(at, 4);
    uint32_t length = little(file, at + 4, 4);
    if (tag == "fmt ") {
      wav.format = little(file, at + 8, 2);
      wav.channels = little(file, at + 10, 2);
      wav.rate = little(file, at + 12, 4);
      wav.bits = little(file, at + 22, 2);
    } else if (tag == "data" && at + 8 + length <= size) {
      wav.dataSize = length;
      wav.samples.assign(bytes + at + 8, bytes + at + 8 + length);
    }
    at += 8 + length + (length & 1);
  }
  return wav;
}

double loudness(const std::vector<uint8_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += (samples[i] - 128.0) * (samples[i] - 128.0);
  return std::sqrt(sum / (to - from));
}

constexpr int seaSize = 256;

// Grey levels (luma) of a sea frame.
std::vector<float> greyOf(const Loaded& frame) {
  std::vector<float> grey;
  for (int pixel : frame.pixels)
    grey.push_back(0.299f * (pixel >> 16 & 0xFF) + 0.587f * (pixel >> 8 & 0xFF) + 0.114f * (pixel & 0xFF));
  return grey;
}

// Mean and standard deviations of a 256 x 256 field after a Gaussian blur
// of each sigma (0: none). The sea tiles, so the blur wraps at the edges:
// it multiplies frequency (fx, fy) cycles per frame by
// exp(-2 pi^2 sigma^2 (fx^2 + fy^2) / 256^2), and by Parseval the
// deviation is the rest of the spectrum summed.
struct Spread {
  double mean = 0;
  std::vector<double> deviation;
};

Spread spreadAfterBlur(const std::vector<float>& field, const std::vector<double>& sigmas) {
  Grid grid(field.begin(), field.end());
  fourier2d(grid, seaSize, false);
  Spread spread;
  double n = double(seaSize) * seaSize;
  spread.mean = grid[0].real() / n;
  for (double sigma : sigmas) {
    // The blur is separable: the gain of (fx, fy) is that of fx times that of fy.
    std::vector<double> power(seaSize);
    for (int i = 0; i < seaSize; i++) {
      double f = signedFrequency(i, seaSize);
      power[i] = std::exp(-4 * M_PI * M_PI * sigma * sigma * f * f / n);
    }
    double sum = -std::norm(grid[0]);
    for (int y = 0; y < seaSize; y++)
      for (int x = 0; x < seaSize; x++) sum += std::norm(grid[y * seaSize + x]) * power[x] * power[y];
    spread.deviation.push_back(std::sqrt(std::max(0.0, sum)) / n);
  }
  return spread;
}

}  // namespace

TEST(Assets, ShipPicturesAreShipsOnWhiteWithTheBowUp) {
  std::vector<std::string> classes = shipClassNames();
  ASSERT_GE(classes.size(), 5u);
  std::vector<Loaded> pictures;
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    std::string bytes = readFile(dataPath(name + ".bmp"));
    ASSERT_EQ(bytes.size(), 54u + 452u * 150u);  // rows of 450 bytes padded to 452
    EXPECT_EQ(little(bytes, 28, 2), 24u);
    Loaded picture(dataPath(name + ".bmp"));
    ASSERT_EQ(picture.w, 150);
    ASSERT_EQ(picture.h, 150);
    for (int corner : {picture.at(0, 0), picture.at(149, 0), picture.at(0, 149), picture.at(149, 149)})
      EXPECT_EQ(corner, 0xFFFFFF);
    EXPECT_NE(picture.at(75, 75), 0xFFFFFF);
    int left = 150, right = -1, top = 150, bottom = -1, paleFringe = 0;
    for (int y = 0; y < 150; y++)
      for (int x = 0; x < 150; x++) {
        if (picture.at(x, y) == 0xFFFFFF) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        // Near-white pixels would show as a white seam on the sea.
        if (picture.channel(x, y, 0) > 242 && picture.channel(x, y, 1) > 242 && picture.channel(x, y, 2) > 242)
          paleFringe++;
      }
    EXPECT_EQ(paleFringe, 0);
    EXPECT_GT(bottom - top, right - left);
    EXPECT_GE(bottom - top, 110);
    EXPECT_LE(right - left, 100);
    EXPECT_GE(left, 1);
    EXPECT_LE(right, 148);
    pictures.push_back(picture);
  }
  // Every class looks different.
  for (size_t a = 0; a < pictures.size(); a++)
    for (size_t b = a + 1; b < pictures.size(); b++) EXPECT_GT(frameDifference(pictures[a], pictures[b]), 3.0);
}

TEST(Assets, EffectPicturesHaveTheirSizesAndNoBlackInside) {
  for (const auto& entry : effectPictures) {
    SCOPED_TRACE(entry[0]);
    int size = std::atoi(entry[1]);
    Loaded picture(dataPath(entry[0]));
    ASSERT_EQ(picture.w, size);
    ASSERT_EQ(picture.h, size);
    EXPECT_EQ(picture.at(0, 0), 0);
    EXPECT_EQ(picture.at(size - 1, size - 1), 0);
    int painted = 0;
    for (int pixel : picture.pixels) painted += pixel != 0;
    EXPECT_GT(painted, size * size / 10);
  }
  Loaded first(dataPath("Explo1.bmp")), second(dataPath("Explo2.bmp"));
  EXPECT_GT(frameDifference(first, second), 5.0);
}

// What a player should see in each effect picture, by the colours of its
// pixels: fire is hot (red over green over blue, bright), smoke grey,
// splinters the brown of wood, foam white.
TEST(Assets, EffectPicturesReadAsWhatTheyAre) {
  struct Kinds {
    int fire = 0, paleFire = 0, lightSmoke = 0, darkSmoke = 0, wood = 0;
  };
  auto kindsOf = [](const Loaded& p, int x0, int y0, int x1, int y1) {
    Kinds k;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) {
        int r = p.channel(x, y, 0), g = p.channel(x, y, 1), b = p.channel(x, y, 2);
        if (p.at(x, y) == 0) continue;
        bool grey = std::abs(r - g) < 14 && std::abs(g - b) < 14;
        k.fire += r > 200 && g > 50 && r > g && g > b;
        k.paleFire += r > 245 && g > 200 && b > 100 && b < g;
        k.lightSmoke += grey && r > 150 && r < 240;
        k.darkSmoke += grey && r > 20 && r < 110;
        k.wood += r > g + 20 && g > b + 20 && r > 90 && r < 210 && g < 160;
      }
    return k;
  };
  Loaded flame(dataPath("Flamme.bmp")), foam(dataPath("WasserAnimation.bmp"));
  ASSERT_EQ(flame.w, 50);
  // A white-hot flash at the muzzle (the top edge), fire below it, powder
  // smoke further out.
  EXPECT_GT(kindsOf(flame, 15, 0, 35, 12).paleFire, 20);
  EXPECT_GT(kindsOf(flame, 0, 0, 50, 50).fire, 150);
  EXPECT_GT(kindsOf(flame, 0, 25, 50, 50).lightSmoke, 200);
  for (const char* name : {"Kanonenschusstreffersplitterundrauchbild.bmp", "Kanonenschusstreffersplitterundrauchbild2.bmp"}) {
    SCOPED_TRACE(name);
    Loaded hit(dataPath(name));
    ASSERT_EQ(hit.w, 32);
    Kinds middle = kindsOf(hit, 12, 12, 20, 20), all = kindsOf(hit, 0, 0, 32, 32);
    EXPECT_EQ(middle.fire, 64);  // where the ball struck
    EXPECT_GT(all.darkSmoke, 50);
    EXPECT_GT(all.wood, 40);
  }
  for (const char* name : {"Explo1.bmp", "Explo2.bmp"}) {
    SCOPED_TRACE(name);
    Loaded burning(dataPath(name));
    ASSERT_EQ(burning.w, 150);
    Kinds along = kindsOf(burning, 50, 20, 100, 130), all = kindsOf(burning, 0, 0, 150, 150);
    EXPECT_GT(along.fire, 600);  // fires along the hull
    EXPECT_GT(along.paleFire, 60);
    EXPECT_GT(all.darkSmoke, 1500);
  }
  // Foam: colourless light, brightest in the middle, fading to nothing at
  // its rim, so that wakes and splashes add white water to the sea.
  ASSERT_EQ(foam.w, 24);
  double middle = 0, rim = 0;
  int middleCount = 0, rimCount = 0, tinted = 0;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) {
      int r = foam.channel(x, y, 0), g = foam.channel(x, y, 1), b = foam.channel(x, y, 2);
      double distance = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
      tinted += std::max({r, g, b}) - std::min({r, g, b}) > 0.15 * std::max({r, g, b}) + 2;
      if (distance < 4) middle += g, middleCount++;
      else if (distance > 9 && distance < 11.5) rim += g, rimCount++;
    }
  EXPECT_EQ(tinted, 0);
  EXPECT_GT(middle / middleCount, 120);
  EXPECT_LT(rim / rimCount, middle / middleCount / 2);
}

TEST(Assets, CollisionDiscIsCentredForItsOffsets) {
  Loaded disc(dataPath("Kreis.bmp"));
  ASSERT_EQ(disc.w, 40);
  int count = 0;
  double sumX = 0, sumY = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      if (disc.at(x, y) != 0) count++, sumX += x + 0.5, sumY += y + 0.5;
  EXPECT_NEAR(count, 3.14159 * 400, 40);
  EXPECT_NEAR(sumX / count, 20, 0.01);
  EXPECT_NEAR(sumY / count, 20, 0.01);
  EXPECT_NE(disc.at(20, 20), 0);
  EXPECT_NE(disc.at(1, 20), 0);
  EXPECT_EQ(disc.at(1, 1), 0);
}

TEST(Assets, SeaFramesTileSeamlessly) {
  for (int n : {1, 77, 250}) {
    SCOPED_TRACE(n);
    Loaded frame(seaFrame(n));
    ASSERT_EQ(frame.w, 256);
    ASSERT_EQ(frame.h, 256);
    // The seam against neighbours that also meet across the JPEG's 8 x 8
    // blocks, as the seam does.
    double inner = 0;
    for (int c = 7; c < 255; c += 8) inner += (columnDifference(frame, c, c + 1) + rowDifference(frame, c, c + 1)) / 2;
    inner /= 31;
    std::printf("frame %d: neighbours differ by %.2f, seams by %.2f and %.2f, far columns by %.2f\n", n, inner,
                columnDifference(frame, 255, 0), rowDifference(frame, 255, 0), columnDifference(frame, 0, 128));
    EXPECT_LT(columnDifference(frame, 255, 0), inner * 1.4);
    EXPECT_LT(rowDifference(frame, 255, 0), inner * 1.4);
    // Columns far apart do differ, so the seam checks above mean something.
    EXPECT_GT(columnDifference(frame, 0, 128), inner * 1.6);
  }
}

// The measure below on fields whose answer is known: a wave of k cycles
// and amplitude a has deviation a / sqrt 2, damped by the blur's gain.
TEST(Assets, SeaMeasureIsAGaussianBlurThatWraps) {
  struct Case {
    int kx, ky;
    double sigma;
  } cases[] = {{4, 0, 0}, {4, 0, 16}, {0, 3, 32}, {3, 4, 16}, {20, 0, 16}, {1, 0, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kx) + "," + std::to_string(c.ky) + " sigma " + std::to_string(c.sigma));
    std::vector<float> field;
    for (int y = 0; y < seaSize; y++)
      for (int x = 0; x < seaSize; x++)
        field.push_back(float(100 + 30 * std::cos(2 * M_PI * (c.kx * x + c.ky * y) / seaSize + 0.3)));
    Spread spread = spreadAfterBlur(field, {c.sigma});
    double k2 = c.kx * c.kx + c.ky * c.ky;
    double expected = 30 / std::sqrt(2.0) * std::exp(-2 * M_PI * M_PI * c.sigma * c.sigma * k2 / (seaSize * seaSize));
    EXPECT_NEAR(spread.mean, 100, 0.01);
    EXPECT_NEAR(spread.deviation[0], expected, expected * 0.01 + 1e-4);
  }
  // Wrapping: a stripe across the seam blurs like one in the middle.
  std::vector<float> seam(seaSize * seaSize, 100), middle(seaSize * seaSize, 100);
  for (int y = 0; y < seaSize; y++)
    for (int x = -10; x < 10; x++) {
      seam[y * seaSize + (x + seaSize) % seaSize] = 200;
      middle[y * seaSize + x + 128] = 200;
    }
  EXPECT_NEAR(spreadAfterBlur(seam, {16}).deviation[0], spreadAfterBlur(middle, {16}).deviation[0], 1e-3);
}

// Every cell of the field shows the same frame, so any structure larger
// than a wave repeats as a grid: after a blur of 16 pixels the grey levels
// are all but flat, after 32 flatter still, while the frame itself keeps
// the texture of waves and glints, and the glints are spread evenly.
TEST(Assets, SeaFramesHoldNothingLargerThanWaves) {
  double worst16 = 0, worst32 = 0, leastTexture = 1e9, worstGlints = 0;
  for (int n = 1; n <= 250; n++) {
    SCOPED_TRACE(n);
    Loaded frame(seaFrame(n));
    ASSERT_EQ(frame.w, seaSize);
    ASSERT_EQ(frame.h, seaSize);
    std::vector<float> grey = greyOf(frame);
    Spread spread = spreadAfterBlur(grey, {0, 16, 32});
    double texture = spread.deviation[0] / spread.mean;
    double blur16 = spread.deviation[1] / spread.mean, blur32 = spread.deviation[2] / spread.mean;
    EXPECT_GE(texture, 0.08);
    EXPECT_LE(blur16, 0.02);
    EXPECT_LE(blur32, 0.004);
    // Glints: the brightest spots, a few in every part of the frame. Their
    // density after a 16 pixel blur varies little more than spots strewn
    // at random would (about 0.2 here); clusters or streaks vary far more.
    std::vector<float> glints;
    for (float g : grey) glints.push_back(g > 1.6 * spread.mean ? 1.0f : 0.0f);
    Spread glintSpread = spreadAfterBlur(glints, {16});
    EXPECT_GE(glintSpread.mean, 0.005);
    EXPECT_LE(glintSpread.mean, 0.06);
    double clustering = glintSpread.mean > 0 ? glintSpread.deviation[0] / glintSpread.mean : 1e9;
    EXPECT_LE(clustering, 0.35);
    worst16 = std::max(worst16, blur16), worst32 = std::max(worst32, blur32);
    leastTexture = std::min(leastTexture, texture), worstGlints = std::max(worstGlints, clustering);
  }
  std::printf("grey deviation of the mean over 250 frames: at least %.1f %% unblurred, at most %.2f %% after 16 px, "
              "%.3f %% after 32 px; glint density deviation at most %.2f\n",
              leastTexture * 100, worst16 * 100, worst32 * 100, worstGlints);
}

TEST(Assets, SeaFramesLoopAndReadAsWater) {
  for (int n = 1; n <= 250; n++) ASSERT_TRUE(fs::exists(seaFrame(n))) << n;
  Loaded last(seaFrame(250)), first(seaFrame(1)), second(seaFrame(2));
  Loaded middle(seaFrame(125)), next(seaFrame(126));
  double step = (frameDifference(first, second) + frameDifference(middle, next)) / 2;
  EXPECT_GT(step, 0.5);  // the sea moves
  EXPECT_LT(frameDifference(last, first), step * 1.5);
  EXPECT_GT(frameDifference(first, middle), step * 2);
  double mean[3] = {0, 0, 0};
  for (int pixel : middle.pixels)
    for (int c = 0; c < 3; c++) mean[c] += ((pixel >> (16 - 8 * c)) & 0xFF) / 65536.0;
  EXPECT_LT(mean[0], 50);
  EXPECT_NEAR(mean[1], 119, 30);
  EXPECT_NEAR(mean[2], 240, 35);
}

TEST(Assets, SoundsAreEightBitMonoWavesOfTheRightLength) {
  struct Case {
    const unsigned char* bytes;
    size_t size;
    uint32_t rate, dataSize;
  } cases[] = {{shotSoundWav, shotSoundWavSize, 11025, 10230}, {hitSoundWav, hitSoundWavSize, 22050, 80537}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Wav wav = parseWav(c.bytes, c.size);
    EXPECT_EQ(wav.format, 1u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_EQ(wav.bits, 8u);
    EXPECT_EQ(wav.rate, c.rate);
    ASSERT_EQ(wav.dataSize, c.dataSize);
    // Loud at the strike, fading out, silent at the very end.
    size_t tenth = wav.rate / 10;
    EXPECT_GT(loudness(wav.samples, 0, tenth), 20);
    EXPECT_LT(loudness(wav.samples, wav.dataSize - tenth, wav.dataSize), loudness(wav.samples, 0, tenth) / 8);
    EXPECT_NEAR(wav.samples.back(), 128, 2);
  }
}

TEST(Assets, MenuPictureIsABaselineColourJpeg) {
  std::string bytes(reinterpret_cast<const char*>(menuPictureJpeg), menuPictureJpegSize);
  ASSERT_GT(bytes.size(), 1000u);
  size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);  // not progressive
  EXPECT_EQ(uint8_t(bytes[frame + 9]), 3);                 // colour components
  ASSERT_TRUE(decodeImageFromMemory(901, menuPictureJpeg, menuPictureJpegSize));
  EXPECT_EQ(imageWidth(901), 250);
  EXPECT_EQ(imageHeight(901), 181);
  freeImage(901);
}

TEST(Assets, DataFileHoldsSettingsAndShipClasses) {
  ASSERT_EQ(freshRun().result, 0);
  std::string text = readFile(deliveredDataFile());
  EXPECT_TRUE(fs::exists(freshRun().path + "/Kaperwind-Highscore.prefs"));
  EXPECT_EQ(fs::file_size(freshRun().path + "/Kaperwind-Highscore.prefs"), 0u);
  EXPECT_NE(text.find("Lautst\xE4rke = 15\r\n"), std::string::npos);
  EXPECT_NE(text.find("Man\xF6vrierbarkeit = "), std::string::npos);
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ASSERT_EQ(text[at - 1], '\r') << at;
  ASSERT_TRUE(openPrefs(deliveredDataFile()));
  selectGroup("Einstellungen");
  const char* keys[] = {"Lautstärke", "P1_JoystickOrKey", "P1_Keyboard", "P1_Joystick",
                        "P2_JoystickOrKey", "P2_Keyboard", "P2_Joystick"};
  const int expected[] = {15, 1, 1, 1, 1, 2, 2};
  for (int i = 0; i < 7; i++) EXPECT_EQ(readInt(keys[i], -1), expected[i]) << keys[i];
  closePrefs();
  std::vector<std::string> classes = shipClassNames();
  ASSERT_GE(classes.size(), 5u);
  float slowest = 100, fastest = 0;
  ASSERT_TRUE(openPrefs(deliveredDataFile()));
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(dataPath(name + ".bmp")));
    selectGroup(name);
    int guns = readInt("Kanonenanzahl", -1);
    EXPECT_EQ(guns % 2, 0);
    EXPECT_GE(guns, 8);
    EXPECT_LE(guns, 40);
    EXPECT_GE(readInt("Health", -1), 60);
    EXPECT_LE(readInt("Health", -1), 300);
    EXPECT_GE(readFloat("Manövrierbarkeit", -1), 0.7f);
    EXPECT_LE(readFloat("Manövrierbarkeit", -1), 2.0f);
    EXPECT_GE(readFloat("Beschleunigung", -1), 0.02f);
    EXPECT_LE(readFloat("Beschleunigung", -1), 0.06f);
    EXPECT_GE(readFloat("Schaden", -1), 4.0f);
    EXPECT_GE(readFloat("Schusstempo", -1), 6.0f);
    EXPECT_GE(readFloat("Nachladezeit", -1), 0.05f);
    EXPECT_GE(readInt("Reichweite", -1), 450);
    EXPECT_LE(readInt("Reichweite", -1), 750);
    float top = readFloat("Topspeed", -1);
    slowest = std::min(slowest, top), fastest = std::max(fastest, top);
  }
  closePrefs();
  EXPECT_GT(fastest - slowest, 1.0f);
  // Each class group lists its nine keys in the order the game writes them.
  size_t group = text.find("[" + classes[0] + "]");
  ASSERT_NE(group, std::string::npos);
  size_t at = group;
  for (const char* key : {"Beschleunigung = ", "Health = ", "Kanonenanzahl = ", "Man\xF6vrierbarkeit = ", "Schaden = ",
                          "Schusstempo = ", "Topspeed = ", "Nachladezeit = ", "Reichweite = "}) {
    size_t found = text.find(std::string("\n") + key, at);
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_LT(found, text.find('[', group + 1)) << key;
    at = found;
  }
  EXPECT_NE(text.find("Schusstempo = 8.000000\r\n", group), std::string::npos);
}

TEST(Assets, GeneratorKeepsPlayersFilesAndIsDeterministic) {
  TempDir temp;
  writeFile(temp.file("Kaperwind-SchiffDaten.ini"), "[Einstellungen]\r\nP1_Keyboard = 2\r\n");
  writeFile(temp.file("Kaperwind-Highscore.prefs"), "[Anna]\r\n");
  ASSERT_TRUE(fs::exists(generator()));
  ASSERT_EQ(runGenerator(temp.path), 0);
  EXPECT_EQ(readFile(temp.file("Kaperwind-SchiffDaten.ini")), "[Einstellungen]\r\nP1_Keyboard = 2\r\n");
  EXPECT_EQ(readFile(temp.file("Kaperwind-Highscore.prefs")), "[Anna]\r\n");
  EXPECT_TRUE(fs::exists(temp.file("Data/.generated")));
  // The same pictures and sounds as those of the build.
  EXPECT_EQ(readFile(temp.file("embedded.cpp")), readFile(gameDir() + "/../generated/embedded.cpp"));
  EXPECT_EQ(readFile(temp.file("Data/Fregatte.bmp")), readFile(dataPath("Fregatte.bmp")));
  EXPECT_EQ(readFile(temp.file("Data/Wasser1/Water_058_c_0100.jpg")), readFile(seaFrame(100)));
}
