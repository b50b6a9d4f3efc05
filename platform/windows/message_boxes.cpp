// Message boxes. Over the match SDL's own box is used where it can be
// shown; otherwise, and on a scaled desktop (SDL's box has one fixed size),
// a box of ours: FLTK's fl_choice has fixed pixel sizes and opens under
// the mouse pointer, ours is drawn at the menus' scale in the middle of
// the primary monitor.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/events/events.h"
#include "platform/input/input.h"
#include "platform/windows/desktop.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"

namespace {

std::vector<int> scriptedAnswers;
std::vector<std::string> boxLog;

int answerFromScript(const std::string& title, const std::string& text) {
  int answer = scriptedAnswers.front();
  scriptedAnswers.erase(scriptedAnswers.begin());
  boxLog.push_back(title + "|" + text);
  return answer == messageYes ? messageYes : messageNo;
}

// Without any display a player who started the game from a terminal
// still learns what the box would have said.
void reportUnshownBox(const std::string& title, const std::string& text) {
  std::string line = title + ": " + text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

class BoxWindow : public Fl_Double_Window {
 public:
  int answer;
  BoxWindow(int x, int y, int w, int h, int escapeAnswer)
      : Fl_Double_Window(x, y, w, h), answer(escapeAnswer) {}
};

// A button, Escape or the close box: the answer, and the box closes.
void answerBox(Fl_Widget* widget, long answer) {
  Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
  auto* box = static_cast<BoxWindow*>(window);
  box->answer = static_cast<int>(answer);
  box->hide();
}

int textWidth(const std::string& text) {
  int w = 0, h = 0;
  fl_measure(text.c_str(), w, h, 0);
  return w;
}

// Laid out in the game's units as FLTK's own boxes are (an icon left of
// the text, the buttons at the bottom right), then scaled.
int showBox(const std::string& title, const std::string& text, int flags) {
  bool question = flags & messageYesNo;
  std::vector<std::string> labels = question ? std::vector<std::string>{"Ja", "Nein"}
                                             : std::vector<std::string>{"OK"};
  const int pad = menuPixels(10), icon = menuPixels(50), buttonH = menuPixels(25);
  std::string shown = labelText(text);
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textW = 0, textH = 0;
  fl_measure(shown.c_str(), textW, textH, 0);
  textW = std::max(textW + pad, menuPixels(340));
  textH = std::max(textH + pad, menuPixels(30));
  std::vector<int> widths;
  for (const std::string& label : labels)
    widths.push_back(std::max(menuPixels(90), textWidth(label) + buttonH + 2 * pad));
  int w = pad + icon + pad + textW + pad;
  int h = pad + std::max(icon, textH) + pad + buttonH + pad;
  int x = 0, y = 0, mw = w, mh = h;
  menuMonitor(x, y, mw, mh);
  int escape = question ? messageNo : messageYes;
  BoxWindow box(x + (mw - w) / 2, y + (mh - h) / 2, w, h, escape);
  box.copy_label(title.c_str());
  auto* sign = new Fl_Box(pad, pad, icon, icon, question ? "?" : "!");
  sign->box(FL_THIN_UP_BOX);
  sign->color(FL_BACKGROUND2_COLOR);
  sign->labelfont(FL_TIMES_BOLD);
  sign->labelsize(menuPixels(34));
  sign->labelcolor(FL_BLUE);
  auto* message = new Fl_Box(2 * pad + icon, pad, textW, std::max(icon, textH));
  message->copy_label(shown.c_str());
  message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  // "Ja" (or "OK") answers Return, left of "Nein", which answers Escape.
  int right = w;
  for (size_t i = labels.size(); i-- > 0;) {
    right -= pad + widths[i];
    Fl_Button* button = i == 0 ? new Fl_Return_Button(right, h - pad - buttonH, widths[i], buttonH)
                               : new Fl_Button(right, h - pad - buttonH, widths[i], buttonH);
    button->copy_label(labels[i].c_str());
    button->callback(answerBox, i == 0 ? messageYes : messageNo);
  }
  box.end();
  box.callback(answerBox, escape);
  box.set_modal();
  box.show();
  fl_beep(question ? FL_BEEP_QUESTION : (flags & messageIconError) ? FL_BEEP_ERROR : FL_BEEP_MESSAGE);
  while (box.shown()) Fl::wait();
  return box.answer;
}

int fltkMessageBox(const std::string& title, const std::string& text, int flags) {
  if (!ensureFltkDisplay()) {
    reportUnshownBox(title, text);
    return messageNo;
  }
  return showBox(title, text, flags);
}

int sdlMessageBox(SDL_Window* parent, const std::string& title, const std::string& text,
                  int flags) {
  SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, messageNo, "Nein"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, messageYes, "Ja"}};
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
       messageYes, "OK"}};
  bool question = flags & messageYesNo;
  SDL_MessageBoxData box{};
  box.flags = (flags & messageIconError) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.window = parent;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = question ? 2 : 1;
  box.buttons = question ? yesNo : ok;
  // Under the dummy driver SDL still tries its X11 box in a child
  // process, which crashes there without core fonts: skip it.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && SDL_strcmp(driver, "dummy") == 0) return fltkMessageBox(title, text, flags);
  int pressed = -1;
  int result = SDL_ShowMessageBox(&box, &pressed);
  // The match did not answer pings while the box was open.
  pumpSdlEvents();
  // SDL's X11 box needs core X fonts that many desktops lack; a question
  // that can never be answered Yes would lock the player in the match.
  if (result != 0) return fltkMessageBox(title, text, flags);
  return pressed == messageYes ? messageYes : messageNo;
}

}  // namespace

int messageBox(const std::string& title, const std::string& text, int flags) {
  if (!scriptedAnswers.empty()) return answerFromScript(title, text);
  // SDL's box is centred on the match window, which covers the primary
  // monitor; it has one size, too small on a scaled desktop.
  SDL_Window* parent = anyGameWindow();
  if (parent && !(fltkDisplayOpen() && menuScale() > 1))
    return sdlMessageBox(parent, title, text, flags);
  return fltkMessageBox(title, text, flags);
}

void scriptMessageBoxes(const std::vector<int>& answers) {
  scriptedAnswers = answers;
  boxLog.clear();
}

const std::vector<std::string>& messageBoxLog() { return boxLog; }
