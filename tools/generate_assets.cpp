// Generates everything the game reads:
//   kaperwind_assets GAME_DIR EMBEDDED_CPP [DELIVERY_DIR]
// Pictures and sounds are rewritten on every run; the data file and the
// highscore file are only created when missing, so players' edits survive.
// DELIVERY_DIR gets what an installed copy ships besides Data/: the data
// and highscore files as delivered (always fresh, whatever was played in
// GAME_DIR) and the desktop icon in the hicolor layout.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/assets.h"

namespace fs = std::filesystem;

static bool writeIfMissing(const fs::path& path, const std::string& text) {
  if (fs::exists(path)) return true;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  return writeBytes(path.string(), bytes);
}

static bool writeSpritePictures(const fs::path& data) {
  bool ok = true;
  auto put = [&](const std::string& name, const Picture& picture) {
    ok = writeBmp((data / name).string(), picture) && ok;
  };
  for (int i = 0; i < deliveredClassCount; i++)
    put(std::string(deliveredClasses[i]) + ".bmp", makeShipPicture(i));
  put("Explo1.bmp", makeBurningPicture(0));
  put("Explo2.bmp", makeBurningPicture(1));
  put("Schuss.bmp", makeCannonballPicture());
  put("Kreis.bmp", makeCirclePicture());
  put("Flamme.bmp", makeFlamePicture());
  put("Kanonenschusstreffersplitterundrauchbild.bmp", makeDebrisPicture(0));
  put("Kanonenschusstreffersplitterundrauchbild2.bmp", makeDebrisPicture(1));
  put("WasserAnimation.bmp", makeFoamPicture());
  return ok;
}

static bool writeDelivery(const fs::path& folder) {
  std::error_code error;
  bool ok = true;
  for (int size : iconSizes) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    fs::path apps = folder / "icons" / "hicolor" / name / "apps";
    fs::create_directories(apps, error);
    ok = !error && writePng((apps / "kaperwind.png").string(), makeIcon(size)) && ok;
  }
  std::string text = dataFileText();
  ok = writeBytes((folder / "Kaperwind-SchiffDaten.ini").string(), {text.begin(), text.end()}) && ok;
  return writeBytes((folder / "Kaperwind-Highscore.prefs").string(), {}) && ok;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s GAME_DIR EMBEDDED_CPP [DELIVERY_DIR]\n", argv[0]);
    return 2;
  }
  fs::path game = argv[1];
  fs::path data = game / "Data";
  std::error_code error;
  fs::create_directories(data / "Wasser1", error);
  if (error) {
    std::fprintf(stderr, "cannot create %s\n", (data / "Wasser1").c_str());
    return 1;
  }
  bool ok = writeSpritePictures(data);
  ok = writeSeaFrames((data / "Wasser1").string()) && ok;
  ok = writeIfMissing(game / "Kaperwind-SchiffDaten.ini", dataFileText()) && ok;
  ok = writeIfMissing(game / "Kaperwind-Highscore.prefs", "") && ok;
  ok = writeEmbeddedSource(argv[2], encodeJpeg(makeMenuPicture(), 90), makeShotSound(),
                           makeHitSound()) && ok;
  if (argc == 4) ok = writeDelivery(argv[3]) && ok;
  if (!ok) {
    std::fprintf(stderr, "could not write every asset\n");
    return 1;
  }
  std::ofstream((data / ".generated").string(), std::ios::trunc) << "generated\n";
  return 0;
}
