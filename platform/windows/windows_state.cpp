// Items, state, texts, colours and fonts of the controls of menu windows,
// and the titles of windows.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tabs.H>

#include <SDL.h>

#include <algorithm>

#include "platform/events/events.h"
#include "platform/screen/drawing.h"
#include "platform/windows/desktop.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"

namespace {

Control* findControl(int number) {
  auto found = controlRegistry.find(number);
  return found == controlRegistry.end() ? nullptr : &found->second;
}

// Browser lines: "@." at the start of a cell stops '@' formatting.
std::string browserLine(const std::vector<std::string>& cells) {
  // Cells are joined with tabs, which are the browser's column breaks, so tabs inside a cell
  // become spaces. {"a","b"} becomes "@.a\t@.b".
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += '\t';
    line += "@.";
    for (char c : cells[i]) line += c == '\t' ? ' ' : c;
  }
  return line;
}

// Menu entries treat '/' and '\' as structure and '&' as a shortcut mark.
std::string menuEntry(const std::string& text) {
  // "A/B" becomes "A\/B" and "A&B" becomes "A&&B", so each entry stays a single literal item.
  std::string out;
  for (char c : text) {
    if (c == '/' || c == '\\') out += '\\';
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

// Newlines separate cells, and there is always at least one: "a\nb" gives {"a","b"} and an empty
// row gives one empty cell.
std::vector<std::string> splitCells(const std::string& row) {
  std::vector<std::string> cells(1);
  for (char c : row) {
    if (c == '\n')
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

Fl_Hold_Browser* browserOf(Control& control) {
  if (control.kind == kindList) return static_cast<Fl_Hold_Browser*>(control.widget);
  if (control.kind == kindColumns) return static_cast<ColumnView*>(control.widget)->rowsView;
  return nullptr;
}

int selectionOf(Control& control) {
  // Browser lines count from 1 with 0 meaning no selection, so this gives a 0-based row or -1. A
  // choice's value() is already 0-based, with -1 for none.
  if (Fl_Hold_Browser* browser = browserOf(control)) return browser->value() - 1;
  if (control.kind == kindCombo) return static_cast<Fl_Choice*>(control.widget)->value();
  return -1;
}

// The inverse of splitCells, so getText returns a column row in the form it was added.
std::string joinCells(const std::vector<std::string>& cells) {
  std::string row;
  for (size_t i = 0; i < cells.size(); ++i) row += (i ? "\n" : "") + cells[i];
  return row;
}

}  // namespace

// items and rows mirror the widgets so itemText and getText read the texts back unescaped. For a
// panel, the text names a new tab that becomes the parent for new controls. Kinds without items
// are left untouched, without a redraw.
void addItem(int number, const std::string& text) {
  Control* control = findControl(number);
  if (!control) return;
  switch (control->kind) {
    case kindList:
      control->items.push_back(text);
      browserOf(*control)->add(browserLine({text}).c_str());
      break;
    case kindCombo:
      control->items.push_back(text);
      static_cast<Fl_Choice*>(control->widget)->add(menuEntry(text).c_str());
      break;
    case kindColumns:
      control->rows.push_back(splitCells(text));
      browserOf(*control)->add(browserLine(control->rows.back()).c_str());
      break;
    case kindPanel:
      addTab(*control, text);
      break;
    default:
      return;
  }
  control->widget->redraw();
}

void clearItems(int number) {
  Control* control = findControl(number);
  if (!control) return;
  control->items.clear();
  control->rows.clear();
  if (Fl_Hold_Browser* browser = browserOf(*control)) browser->clear();
  if (control->kind == kindCombo) static_cast<Fl_Choice*>(control->widget)->clear();
  // Clearing a panel deletes its tabs and unregisters every control inside them.
  if (control->kind == kindPanel) removeTabs(static_cast<Fl_Tabs*>(control->widget));
  control->widget->redraw();
}

int countItems(int number) {
  Control* control = findControl(number);
  if (!control) return 0;
  if (control->kind == kindPanel) return static_cast<Fl_Tabs*>(control->widget)->children();
  if (control->kind == kindColumns) return static_cast<int>(control->rows.size());
  return static_cast<int>(control->items.size());
}

std::string itemText(int number, int row, int column) {
  Control* control = findControl(number);
  if (!control || row < 0 || column < 0) return "";
  if (control->kind == kindColumns) {
    if (row >= static_cast<int>(control->rows.size())) return "";
    const std::vector<std::string>& cells = control->rows[row];
    return column < static_cast<int>(cells.size()) ? cells[column] : "";
  }
  // Only column 0 exists for kinds other than column lists.
  if (column > 0 || row >= static_cast<int>(control->items.size())) return "";
  return control->items[row];
}

void setState(int number, int value) {
  Control* control = findControl(number);
  if (!control) return;
  Fl_Widget* widget = control->widget;
  switch (control->kind) {
    case kindList:
    case kindColumns: {
      Fl_Hold_Browser* browser = browserOf(*control);
      int lines = browser->size();
      // Converts the 0-based row to the browser's 1-based line; any value out of range clears the
      // selection.
      browser->value(value >= 0 && value < lines ? value + 1 : 0);
      break;
    }
    case kindCombo: {
      auto* choice = static_cast<Fl_Choice*>(widget);
      if (value >= 0 && value < static_cast<int>(control->items.size()))
        choice->value(value);
      else
        choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
      break;
    }
    case kindPanel: {
      auto* tabs = static_cast<Fl_Tabs*>(widget);
      // A tab index out of range leaves the shown tab as it is.
      if (value >= 0 && value < tabs->children()) tabs->value(tabs->child(value));
      break;
    }
    case kindSpin:
      static_cast<SpinBox*>(widget)->setValue(value);
      break;
    case kindTrack: {
      auto* slider = static_cast<Fl_Slider*>(widget);
      slider->value(slider->clamp(value));
      break;
    }
    case kindOption:
      // A nonzero value selects this option and clears its group mates; zero clears only this
      // button, so a group may end with no choice.
      if (value)
        optionClicked(number);
      else
        static_cast<Fl_Button*>(widget)->value(0);
      break;
    case kindImage:
      // Any negative value becomes -1, and showImage then empties the box.
      control->image = value < 0 ? -1 : value;
      showImage(*control);
      break;
    default:
      return;
  }
  widget->redraw();
}

int getState(int number) {
  Control* control = findControl(number);
  if (!control) return 0;
  Fl_Widget* widget = control->widget;
  switch (control->kind) {
    case kindList:
    case kindColumns:
    case kindCombo:
      return selectionOf(*control);
    case kindPanel: {
      auto* tabs = static_cast<Fl_Tabs*>(widget);
      Fl_Widget* shown = tabs->value();
      // Index of the shown tab among the panel's children, or -1 if none is shown.
      return shown ? tabs->find(shown) : -1;
    }
    case kindSpin:
      return static_cast<SpinBox*>(widget)->number;
    case kindTrack:
      return static_cast<int>(static_cast<Fl_Slider*>(widget)->value());
    case kindOption:
      return static_cast<Fl_Button*>(widget)->value() ? 1 : 0;
    case kindImage:
      return control->image;
    default:
      return 0;
  }
}

std::string windowTitle(int number) {
  auto found = windowRegistry.find(number);
  return found == windowRegistry.end() ? std::string() : found->second.title;
}

// Updates the stored title, the FLTK window if the entry has one, and the game's SDL window if
// gameSdlWindow returns one for this number.
void setWindowTitle(int number, const std::string& title) {
  auto found = windowRegistry.find(number);
  if (found == windowRegistry.end()) return;
  found->second.title = title;
  if (found->second.fl) found->second.fl->copy_label(title.c_str());
  if (SDL_Window* sdl = gameSdlWindow(number)) SDL_SetWindowTitle(sdl, title.c_str());
}

// A number that names no control names a window: its title.
void setText(int number, const std::string& text) {
  Control* control = findControl(number);
  if (!control) {
    setWindowTitle(number, text);
    return;
  }
  switch (control->kind) {
    case kindButton:
    case kindLabel:
    case kindFrame:
    case kindOption:
      control->text = text;
      control->widget->copy_label(labelText(text).c_str());
      control->widget->redraw();
      // The parent redraws too, because a label without a box would otherwise leave its old text
      // showing behind the new one.
      if (control->widget->parent()) control->widget->parent()->redraw();
      break;
    case kindText:
      static_cast<Fl_Input*>(control->widget)->value(text.c_str());
      break;
    // Other kinds ignore the text; their content comes from addItem or setState.
    default:
      break;
  }
}

std::string getText(int number) {
  Control* control = findControl(number);
  if (!control) return windowTitle(number);
  // The selection is read before the switch, so the list, combo and column cases index only with a
  // row the widget reports as selected.
  int selected = selectionOf(*control);
  switch (control->kind) {
    case kindText:
      return static_cast<Fl_Input*>(control->widget)->value();
    case kindList:
    case kindCombo:
      return selected >= 0 ? control->items[selected] : "";
    case kindColumns:
      return selected >= 0 ? joinCells(control->rows[selected]) : "";
    case kindSpin:
    case kindTrack:
      // Spin boxes and sliders return their state as decimal text.
      return std::to_string(getState(number));
    default:
      // Kinds that store no text give an empty string.
      return control->text;
  }
}

void setAttribute(int number, int attribute, int value) {
  Control* control = findControl(number);
  if (!control) return;
  if (control->kind == kindSpin) {
    auto* spin = static_cast<SpinBox*>(control->widget);
    // Moves the other bound when needed to keep minimum ≤ maximum: a range of 0..10 given minimum
    // 15 becomes 15..15, and the spin box clamps its number.
    if (attribute == attributeMinimum) spin->setRange(value, std::max(value, spin->maximum));
    if (attribute == attributeMaximum) spin->setRange(std::min(value, spin->minimum), value);
  } else if (control->kind == kindTrack) {
    auto* slider = static_cast<Fl_Slider*>(control->widget);
    int low = static_cast<int>(slider->minimum()), high = static_cast<int>(slider->maximum());
    if (attribute == attributeMinimum) slider->bounds(value, std::max(value, high));
    if (attribute == attributeMaximum) slider->bounds(std::min(value, low), value);
    // The slider's value is clamped into the new bounds so it is never outside them.
    slider->value(slider->clamp(slider->value()));
    slider->redraw();
  }
}

void hide(int number, int hidden) {
  Control* control = findControl(number);
  if (!control) return;
  if (hidden)
    control->widget->hide();
  else
    control->widget->show();
  // The parent redraws so the area of a hidden control is erased.
  if (control->widget->parent()) control->widget->parent()->redraw();
}

void disable(int number, int disabled) {
  Control* control = findControl(number);
  if (!control) return;
  if (disabled)
    control->widget->deactivate();
  else
    control->widget->activate();
}

int isDisabled(int number) {
  Control* control = findControl(number);
  // An unknown number counts as neither disabled nor hidden.
  return control && !control->widget->active() ? 1 : 0;
}

int isHidden(int number) {
  Control* control = findControl(number);
  return control && !control->widget->visible() ? 1 : 0;
}

void setColour(int number, int which, int rgb) {
  Control* control = findControl(number);
  if (!control) return;
  Fl_Widget* widget = control->widget;
  // rgb is packed as 0xRRGGBB.
  Fl_Color colour = fl_rgb_color((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  if (which == colourBack) {
    // A transparent label or container needs a box to show its colour.
    if (widget->box() == FL_NO_BOX) widget->box(FL_FLAT_BOX);
    // The event widget is coloured as well, so the inner browser of a column list takes the
    // background too.
    control->eventWidget->color(colour);
    widget->color(colour);
  } else if (which == colourFront) {
    widget->labelcolor(colour);
    // Besides the label, the typed text of inputs, menus and browsers also takes the colour.
    if (auto* input = dynamic_cast<Fl_Input_*>(widget)) input->textcolor(colour);
    if (auto* menu = dynamic_cast<Fl_Menu_*>(widget)) menu->textcolor(colour);
    if (Fl_Hold_Browser* browser = browserOf(*control)) browser->textcolor(colour);
  }
  widget->redraw();
}

void setControlFont(int number, int font) {
  Control* control = findControl(number);
  int points = fontPoints(font);
  // An unknown control, or a font giving no positive size, changes nothing.
  if (!control || points < 1) return;
  // Menu controls are laid out for a 96 dpi screen, and drawn at the menus' scale.
  Fl_Fontsize size = menuPixels(points * 96 / 72);
  Fl_Widget* widget = control->widget;
  widget->labelsize(size);
  if (auto* input = dynamic_cast<Fl_Input_*>(widget)) input->textsize(size);
  if (auto* menu = dynamic_cast<Fl_Menu_*>(widget)) menu->textsize(size);
  if (Fl_Hold_Browser* browser = browserOf(*control)) browser->textsize(size);
  // A spin box's digits live in its inner box's label, so that label is sized as well.
  if (control->kind == kindSpin) static_cast<SpinBox*>(widget)->shown->labelsize(size);
  widget->redraw();
}

int controlExists(int number) { return findControl(number) ? 1 : 0; }

// Every negative value maps to -1, and other values pass through unchanged.
int imageHandle(int image) { return image < 0 ? -1 : image; }

// Reports the game-unit geometry recorded when the control was created, parent offset included,
// not the widget's current pixels.
bool controlGeometry(int number, int& x, int& y, int& w, int& h) {
  Control* control = findControl(number);
  if (!control) return false;
  x = control->x;
  y = control->y;
  w = control->w;
  h = control->h;
  return true;
}

void simulateUserEvent(int control) {
  Control* found = findControl(control);
  if (!found) return;
  // Runs the same callback a real click or edit would, so option groups update and the same event
  // is queued.
  found->eventWidget->do_callback();
}
