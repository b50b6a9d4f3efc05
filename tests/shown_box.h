// Reads the message box that FLTK shows, from inside its modal loop (a
// timeout runs there), and presses one of its buttons as a player would.
// Include after GoogleTest: FLTK's headers bring in Xlib macros.
#pragma once
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <string>
#include <vector>

struct ShownBox {
  std::string press;  // label of the button to press; empty: the only one
  std::string title;
  std::string texts;                 // labels of all but the buttons
  std::vector<std::string> buttons;  // the visible buttons, left to right
  int answered = 0;
};

inline std::vector<Fl_Button*> visibleButtons(Fl_Window* window, std::string& texts) {
  std::vector<Fl_Button*> buttons;
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* child = window->child(i);
    auto* button = dynamic_cast<Fl_Button*>(child);
    if (button && button->visible())
      buttons.push_back(button);
    else if (!button && child->label())
      texts += child->label();
  }
  std::sort(buttons.begin(), buttons.end(),
            [](Fl_Button* a, Fl_Button* b) { return a->x() < b->x(); });
  return buttons;
}

// A box whose labels are wrong is still closed (by its first button), so
// that a failing test ends instead of waiting in the box forever.
inline void answerShownBox(void* data) {
  auto* box = static_cast<ShownBox*>(data);
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    if (!window->modal() || !window->visible()) continue;  // the game's windows never are
    box->texts.clear();
    std::vector<Fl_Button*> buttons = visibleButtons(window, box->texts);
    if (buttons.empty()) continue;
    box->title = window->label() ? window->label() : "";
    box->buttons.clear();
    Fl_Button* chosen = buttons.front();
    for (Fl_Button* button : buttons) {
      box->buttons.push_back(button->label() ? button->label() : "");
      if (box->buttons.back() == box->press) chosen = button;
    }
    ++box->answered;
    chosen->do_callback();
    return;
  }
  Fl::repeat_timeout(0.02, answerShownBox, data);
}

// A press and release of the left mouse button at x, y of a window,
// routed by FLTK as the X server's would be.
inline void clickInWindow(Fl_Window* w, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = w->x() + x;
  Fl::e_y_root = w->y() + y;
  Fl::e_keysym = FL_Button + 1;
  Fl::e_state = FL_BUTTON1;
  Fl::e_clicks = 0;
  Fl::e_is_click = 1;
  Fl::handle(FL_PUSH, w);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, w);
}

inline void watchForBox(ShownBox& box) { Fl::add_timeout(0.0, answerShownBox, &box); }
inline void stopWatching(ShownBox& box) { Fl::remove_timeout(answerShownBox, &box); }
