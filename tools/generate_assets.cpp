// placeholder until the generator lands
#include <cstdio>
#include <cstdlib>
#include <string>
int main(int argc, char** argv) {
  std::string data = std::string(argv[1]) + "/Data";
  std::system(("mkdir -p " + data + " && touch " + data + "/.generated").c_str());
  FILE* f = std::fopen(argv[2], "w");
  std::fputs("#include \"game/embedded.h\"\nconst unsigned char menuPictureJpeg[]={0};const size_t menuPictureJpegSize=0;const unsigned char shotSoundWav[]={0};const size_t shotSoundWavSize=0;const unsigned char hitSoundWav[]={0};const size_t hitSoundWavSize=0;\n", f);
  std::fclose(f);
}
