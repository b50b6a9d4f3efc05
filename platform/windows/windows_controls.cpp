// Creating and removing the controls of menu windows. FLTK places every
// widget in window coordinates, so a control inside a container or a tab
// gets the parent's origin added; controlGeometry reports that position.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/events/events.h"
#include "platform/screen/drawing.h"
#include "platform/windows/desktop.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"

// Every menu window the game has opened, by the number the game chose for it.
std::map<int, MenuWindow> windowRegistry;
// Every live control, by its number. Entries are erased before their widgets are deleted, so a
// callback or query for a removed number finds nothing and does nothing.
std::map<int, Control> controlRegistry;

// Controls are reported through their window's number; a number that is no longer registered
// queues nothing.
void queueControlEvent(int control, int type) {
  auto found = controlRegistry.find(control);
  if (found == controlRegistry.end()) return;
  queuePlatformEvent(eventControl, found->second.window, control, type, 0);
}

namespace {

// The window and the group that new controls are added to. A container or a tab replaces the
// window's group here until endContainer or another selection.
int currentWindow = -1;
Fl_Group* currentParent = nullptr;
// Consecutive option buttons of one parent form a group.
Fl_Group* lastParent = nullptr;
// Kind of the most recently added control; any non-option control ends a run of option buttons.
int lastKind = -1;
// Counter that hands out option group numbers; it only grows, so a new group never reuses an old
// number.
int optionGroups = 0;

// The control number travels through FLTK's callback data as an integer cast to a pointer.
void* numberData(int number) { return reinterpret_cast<void*>(static_cast<intptr_t>(number)); }

// Looks the number up again instead of holding a pointer, so a widget whose control was forgotten
// reports nothing. Spin boxes and text fields report a change and every other kind reports a
// click. An option button first takes its group's selection, so the event sees the new state.
void controlCallback(Fl_Widget*, void* data) {
  int number = static_cast<int>(reinterpret_cast<intptr_t>(data));
  auto found = controlRegistry.find(number);
  if (found == controlRegistry.end()) return;
  int kind = found->second.kind;
  if (kind == kindOption) optionClicked(number);
  bool change = kind == kindSpin || kind == kindText;
  queueControlEvent(number, change ? eventTypeChange : eventTypeClick);
}

// Null for an unknown window and also for a registered window whose fl is null.
Fl_Group* windowGroup(int window) {
  auto found = windowRegistry.find(window);
  return found == windowRegistry.end() ? nullptr : found->second.fl;
}

// Deletes the picture the control owns, then drops events already queued for it, so no event names
// a number that is gone.
void forgetControl(int number) {
  auto found = controlRegistry.find(number);
  if (found == controlRegistry.end()) return;
  delete found->second.picture;
  controlRegistry.erase(found);
  dropEventsOfControl(number);
}

// Unregister every control whose widget lies inside (or is) widget.
void forgetControlsInside(Fl_Widget* widget) {
  // The numbers are collected first because forgetControl erases map entries, which would break
  // the loop over the map. A widget counts as inside itself, so the control that owns the widget
  // is forgotten too.
  std::vector<int> inside;
  for (auto& entry : controlRegistry)
    if (entry.second.widget->inside(widget)) inside.push_back(entry.first);
  for (int number : inside) forgetControl(number);
  // Falls back to the window's group so later controls are not added to a group that is about to
  // be deleted.
  if (currentParent && currentParent->inside(widget)) currentParent = windowGroup(currentWindow);
  if (lastParent && lastParent->inside(widget)) lastParent = nullptr;
}

// The place of a new control in its window, in the game's units: false
// when there is no open menu window.
bool placeControl(int number, int& x, int& y) {
  // Creating a control under a number that is already in use first removes the old control and
  // everything inside it.
  removeControl(number);
  if (!currentParent) return false;
  // Clears FLTK's open group so the widget made next is not attached automatically; addControl
  // attaches it to currentParent itself.
  Fl_Group::current(nullptr);
  // Widgets in a container or a tab sit at window pixels, so the parent's origin, turned back into
  // game units, is added. A container at 40,30 units makes a control asked for at 5,5 be stored at
  // 45,35, which is also the place onScreen converts.
  if (!currentParent->as_window()) {
    x += menuUnits(currentParent->x());
    y += menuUnits(currentParent->y());
  }
  return true;
}

struct Rect {
  int x, y, w, h;
};

// The same place on the screen, at the menus' scale.
Rect onScreen(int x, int y, int w, int h) {
  // The width and height come from the rounded right and bottom edges minus the rounded left and
  // top edges, so controls that touch in game units also touch on screen, without rounding gaps.
  int left = menuPixels(x), top = menuPixels(y);
  return {left, top, menuPixels(x + w) - left, menuPixels(y + h) - top};
}

// Requires a non-null currentParent, which placeControl has checked. x, y, w and h are the
// game-unit geometry, parent offset included, that controlGeometry reports. eventWidget is the
// inner widget whose callback stands for the whole control.
Control& addControl(int number, int kind, Fl_Widget* widget, int x, int y, int w, int h,
                    Fl_Widget* eventWidget = nullptr) {
  Fl_Group::current(nullptr);
  currentParent->add(widget);
  Control& control = controlRegistry[number];
  control.kind = kind;
  control.window = currentWindow;
  control.widget = widget;
  control.eventWidget = eventWidget ? eventWidget : widget;
  control.eventWidget->callback(controlCallback, numberData(number));
  control.x = x;
  control.y = y;
  control.w = w;
  control.h = h;
  // An option button joins the group of the control added just before it only if that control was
  // also an option button with the same parent. Three options in a row share group 1, and an
  // option after a label starts group 2.
  if (kind == kindOption)
    control.optionGroup =
        (lastKind == kindOption && lastParent == currentParent) ? optionGroups : ++optionGroups;
  lastKind = kind;
  lastParent = currentParent;
  widget->redraw();
  return control;
}

// The raw text is stored for getText, while the widget gets the escaped copy.
void setLabel(Fl_Widget* widget, Control& control, const std::string& text) {
  control.text = text;
  widget->copy_label(labelText(text).c_str());
}

// A box with an engraved border and its title on the top edge.
class TitledFrame : public Fl_Box {
 public:
  TitledFrame(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_NO_BOX); }
  // The frame starts half a label height down, so the title sits across its top line. A strip in
  // the parent's colour is painted behind the title to hide the line there, 6 units in from the
  // left edge with the text 2 units further in.
  void draw() override {
    fl_font(labelfont(), labelsize());
    int half = labelsize() / 2;
    draw_box(FL_ENGRAVED_FRAME, x(), y() + half, w(), h() - half, color());
    if (!label() || !*label()) return;
    int tw = 0, th = 0;
    fl_measure(label(), tw, th);
    Fl_Color back = parent() ? parent()->color() : FL_BACKGROUND_COLOR;
    fl_color(back);
    fl_rectf(x() + menuPixels(6), y(), tw + menuPixels(4), labelsize() + 1);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(label(), x() + menuPixels(8), y(), tw, labelsize() + 1, FL_ALIGN_LEFT);
  }
};

// Text from the label's very left edge: FLTK's usual 3-pixel inset would
// cut the longer row labels of the ship panels.
class TextLabel : public Fl_Box {
 public:
  TextLabel(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  // draw_label with the widget's full bounds, not Fl_Widget::draw_label's inset rectangle.
  void draw() override {
    draw_box();
    draw_label(x(), y(), w(), h());
  }
};

// A picture of the drawing layer, top-left in the box, cut at its edges.
class ImageView : public Fl_Box {
 public:
  // Not owned: the Control that created it deletes the picture, and showImage resets this pointer
  // on every change.
  Fl_RGB_Image* picture = nullptr;
  ImageView(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  void draw() override {
    draw_box();
    if (!picture) return;
    // Clipped to the inside of the box's border, so a picture larger than the box is cut at the
    // right and bottom.
    int bx = x() + Fl::box_dx(box()), by = y() + Fl::box_dy(box());
    fl_push_clip(bx, by, w() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
    picture->draw(bx, by);
    fl_pop_clip();
  }
};

}  // namespace

// Labels interpret '&' and '@': doubled they show as themselves.
std::string labelText(const std::string& text) {
  // "A&B" becomes "A&&B" and "@x" becomes "@@x"; every other character passes through unchanged.
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
}

SpinBox::SpinBox(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  // The arrow column is 14 units wide for a box under 20 units high and 16 units otherwise.
  int bw = menuPixels(menuUnits(h) < 20 ? 14 : 16);
  shown = new Fl_Box(x, y, w - bw, h);
  shown->box(FL_DOWN_BOX);
  shown->color(FL_BACKGROUND2_COLOR);
  shown->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  up = new Fl_Repeat_Button(x + w - bw, y, bw, h / 2, "@-18>");
  // The lower arrow takes h - h/2, so with an odd height the two arrows still fill the box.
  down = new Fl_Repeat_Button(x + w - bw, y + h / 2, bw, h - h / 2, "@-12>");
  up->labelsize(menuPixels(8));
  down->labelsize(menuPixels(8));
  up->callback(arrowCallback, this);
  down->callback(arrowCallback, this);
  end();
  // Clamped into the initial 0..0 range; spinField sets the real range afterwards.
  setValue(0);
}

void SpinBox::arrowCallback(Fl_Widget* arrow, void* data) {
  auto* spin = static_cast<SpinBox*>(data);
  spin->step(arrow == spin->up ? 1 : -1);
}

// The group's callback runs only when clamping let the value move, so holding an arrow at a limit
// reports nothing.
void SpinBox::step(int delta) {
  int before = number;
  setValue(number + delta);
  if (number != before) do_callback();
}

// Clamps without running the callback, so values set by the game are not reported as changes. The
// leading space keeps the digits off the border.
void SpinBox::setValue(int value) {
  number = std::max(minimum, std::min(maximum, value));
  shown->copy_label((" " + std::to_string(number)).c_str());
  shown->redraw();
}

// A high bound below low is raised to low, and the current number is clamped again into the new
// range.
void SpinBox::setRange(int low, int high) {
  minimum = low;
  maximum = std::max(low, high);
  setValue(number);
}

ColumnView::ColumnView(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  int head = menuPixels(headHeight);
  rowsView = new Fl_Hold_Browser(x, y + head, w, h - head);
  end();
}

// Called again whenever columns change: old headers are deleted first. widths are screen pixels.
// Each header is cut at the view's right edge, the last one is stretched to reach that edge, and
// headers that would start beyond it are not made. In a 300-pixel view with widths 100 and 0, the
// second header gets max(0, 200) = 200.
void ColumnView::setColumns(const std::vector<std::string>& titles, const std::vector<int>& widths) {
  for (Fl_Box* head : heads) {
    remove(head);
    delete head;
  }
  heads.clear();
  int left = x();
  for (size_t i = 0; i < titles.size(); ++i) {
    int width = i + 1 < titles.size() ? widths[i] : std::max(widths[i], x() + w() - left);
    // Prevents the new header from joining whatever group FLTK has open; add attaches it to this
    // view.
    Fl_Group::current(nullptr);
    auto* head = new Fl_Box(left, y(), std::min(width, x() + w() - left), menuPixels(headHeight));
    head->box(FL_THIN_UP_BOX);
    head->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    head->copy_label((" " + labelText(titles[i])).c_str());
    head->labelsize(rowsView->textsize());
    add(head);
    heads.push_back(head);
    left += widths[i];
    if (left >= x() + w()) break;
  }
  redraw();
}

// Sets the clicked button even if the click just toggled it off, so choosing an option that is
// already chosen leaves it chosen. All other option buttons with the same group number are then
// cleared.
void optionClicked(int number) {
  auto found = controlRegistry.find(number);
  if (found == controlRegistry.end()) return;
  static_cast<Fl_Button*>(found->second.widget)->value(1);
  for (auto& entry : controlRegistry) {
    Control& mate = entry.second;
    if (entry.first != number && mate.kind == kindOption &&
        mate.optionGroup == found->second.optionGroup)
      static_cast<Fl_Button*>(mate.widget)->value(0);
  }
}

// Controls inside the widget, the control itself included, are unregistered before the widget and
// its children are deleted. The parent redraws to erase the area the widget covered.
void removeControl(int number) {
  auto found = controlRegistry.find(number);
  if (found == controlRegistry.end()) return;
  Fl_Widget* widget = found->second.widget;
  forgetControlsInside(widget);
  if (Fl_Group* parent = widget->parent()) {
    parent->remove(widget);
    parent->redraw();
  }
  delete widget;
}

void removeTabs(Fl_Tabs* tabs) {
  // Removed from the last tab back to the first; the controls inside each tab are unregistered
  // before the tab is deleted.
  while (tabs->children() > 0) {
    Fl_Widget* tab = tabs->child(tabs->children() - 1);
    forgetControlsInside(tab);
    tabs->remove(tab);
    delete tab;
  }
  tabs->redraw();
}

// The tab's area is the panel's area below a tab row tabHeight units high. Controls created after
// this go into the new tab until endContainer or another window is selected.
void addTab(Control& panel, const std::string& title) {
  auto* tabs = static_cast<Fl_Tabs*>(panel.widget);
  Fl_Group::current(nullptr);
  Rect r = onScreen(panel.x, panel.y + tabHeight, panel.w, panel.h - tabHeight);
  auto* tab = new Fl_Group(r.x, r.y, r.w, r.h);
  tab->end();
  tab->copy_label(labelText(title).c_str());
  // Every tab but the first starts hidden; not yet in the tabs and empty,
  // it needs only the flag.
  if (tabs->children() > 0) tab->clear_visible();
  tabs->add(tab);
  tabs->redraw();
  currentParent = tab;
  currentWindow = panel.window;
}

// Only unregisters the window's controls and drops their events; their widgets are not deleted
// here.
void removeControlsOfWindow(int window) {
  std::vector<int> numbers;
  for (auto& entry : controlRegistry)
    if (entry.second.window == window) numbers.push_back(entry.first);
  for (int number : numbers) forgetControl(number);
}

// A window that is still selected stops being the target for new controls, so a later control
// finds no parent and is not created.
void forgetParentsOfWindow(int window) {
  if (currentWindow == window) {
    currentWindow = -1;
    currentParent = nullptr;
  }
  // A closed window ends any group of option buttons.
  lastParent = nullptr;
  lastKind = -1;
}

// Only what the box can show of the picture, scaled once and smoothly.
void showImage(Control& control) {
  // Rebuilds the picture from the image's current pixels. A negative image or missing pixels leave
  // the box empty with imageLoaded false, so refreshImageBoxes retries later.
  auto* view = static_cast<ImageView*>(control.widget);
  int w = 0, h = 0;
  const unsigned* pixels = control.image >= 0 ? imagePixels(control.image, w, h) : nullptr;
  delete control.picture;
  control.picture = nullptr;
  control.imageLoaded = pixels != nullptr;
  // Only the top-left part that fits the box is copied: a 100 by 50 image in a 64 by 64 box gives
  // 64 by 50 pixels, and 9600 bytes of RGB.
  int cw = std::min(w, control.w), ch = std::min(h, control.h);
  if (pixels && cw > 0 && ch > 0) {
    control.shownVersion = imageVersion(control.image);
    // The buffer is kept in the Control because the Fl_RGB_Image built from it uses those bytes in
    // place.
    control.rgb.resize(static_cast<size_t>(cw) * ch * 3);
    unsigned char* out = control.rgb.data();
    for (int row = 0; row < ch; ++row) {
      for (int column = 0; column < cw; ++column) {
        // The row stride is the image's full width, not the copied width. Each pixel is packed as
        // 0xRRGGBB.
        unsigned pixel = pixels[static_cast<size_t>(row) * w + column];
        *out++ = (pixel >> 16) & 255;
        *out++ = (pixel >> 8) & 255;
        *out++ = pixel & 255;
      }
    }
    control.picture = new Fl_RGB_Image(control.rgb.data(), cw, ch, 3);
    if (menuScale() != 1) {
      // At a menu scale other than 1, the picture is replaced by a scaled copy, so scaling happens
      // once here and not at every draw.
      Fl_Image* larger = control.picture->copy(menuPixels(cw), menuPixels(ch));
      delete control.picture;
      control.picture = static_cast<Fl_RGB_Image*>(larger);
    }
  }
  view->picture = control.picture;
  view->redraw();
}

// Run again and again: a box is redrawn only if its image never loaded or its version has changed
// since it was last shown.
void refreshImageBoxes() {
  for (auto& entry : controlRegistry) {
    Control& control = entry.second;
    if (control.kind != kindImage || control.image < 0) continue;
    if (!control.imageLoaded || imageVersion(control.image) != control.shownVersion)
      showImage(control);
  }
}

Fl_Widget* controlWidget(int number) {
  auto found = controlRegistry.find(number);
  return found == controlRegistry.end() ? nullptr : found->second.widget;
}

// Controls created next go directly into the window's group. The run of option buttons also ends,
// so options in different windows never share a group.
void selectWindowForControls(int window) {
  currentWindow = window;
  currentParent = windowGroup(window);
  lastParent = nullptr;
  lastKind = -1;
}

// Creation.

void button(int number, int x, int y, int w, int h, const std::string& text) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Button(r.x, r.y, r.w, r.h);
  // A text wider than its button takes a second line instead of spilling over.
  widget->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
  setLabel(widget, addControl(number, kindButton, widget, x, y, w, h), text);
}

void label(int number, int x, int y, int w, int h, const std::string& text, int flags) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new TextLabel(r.x, r.y, r.w, r.h);
  widget->box(FL_NO_BOX);
  // labelCentred centres the text horizontally, and text always starts at the top.
  Fl_Align side = (flags & labelCentred) ? FL_ALIGN_TOP : FL_ALIGN_TOP_LEFT;
  widget->align(side | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  setLabel(widget, addControl(number, kindLabel, widget, x, y, w, h), text);
}

void frame(int number, int x, int y, int w, int h, const std::string& title) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new TitledFrame(r.x, r.y, r.w, r.h);
  setLabel(widget, addControl(number, kindFrame, widget, x, y, w, h), title);
}

// Controls created next go into this container until endContainer.
void container(int number, int x, int y, int w, int h) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Group(r.x, r.y, r.w, r.h);
  widget->end();
  widget->box(FL_FLAT_BOX);
  addControl(number, kindContainer, widget, x, y, w, h);
  currentParent = widget;
}

// Unlike a container, a panel does not become the parent; its tabs are made by addItem, and each
// new tab becomes the parent.
void panel(int number, int x, int y, int w, int h) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Tabs(r.x, r.y, r.w, r.h);
  widget->end();
  addControl(number, kindPanel, widget, x, y, w, h);
}

// Returns to the window's group, not to an enclosing container, so controls after a nested
// container go directly into the window.
void endContainer() { currentParent = windowGroup(currentWindow); }

void listView(int number, int x, int y, int w, int h) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Hold_Browser(r.x, r.y, r.w, r.h);
  addControl(number, kindList, widget, x, y, w, h);
}

void comboBox(int number, int x, int y, int w, int h) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Choice(r.x, r.y, r.w, r.h);
  addControl(number, kindCombo, widget, x, y, w, h);
}

void spinField(int number, int x, int y, int w, int h, int minimum, int maximum) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new SpinBox(r.x, r.y, r.w, r.h);
  widget->setRange(minimum, maximum);
  // After the range is set, the box starts at its minimum.
  widget->setValue(minimum);
  addControl(number, kindSpin, widget, x, y, w, h);
}

void optionButton(int number, int x, int y, int w, int h, const std::string& text) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Round_Button(r.x, r.y, r.w, r.h);
  // Made a toggle button; the single choice within a group is enforced by optionClicked, not by
  // FLTK.
  widget->type(FL_TOGGLE_BUTTON);
  setLabel(widget, addControl(number, kindOption, widget, x, y, w, h), text);
}

void textField(int number, int x, int y, int w, int h, const std::string& text) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Input(r.x, r.y, r.w, r.h);
  // The callback, and with it a change event, fires on every edit and not only when editing ends.
  widget->when(FL_WHEN_CHANGED);
  widget->value(text.c_str());
  addControl(number, kindText, widget, x, y, w, h);
}

void trackBar(int number, int x, int y, int w, int h, int minimum, int maximum) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Slider(r.x, r.y, r.w, r.h);
  widget->type(FL_HOR_NICE_SLIDER);
  // A maximum below the minimum is raised to it, so the range is never reversed.
  widget->bounds(minimum, std::max(minimum, maximum));
  widget->step(1);
  widget->value(minimum);
  addControl(number, kindTrack, widget, x, y, w, h);
}

void imageBox(int number, int x, int y, int w, int h, int image, int flags) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new ImageView(r.x, r.y, r.w, r.h);
  widget->box((flags & imageBorderSunken) ? FL_DOWN_BOX : FL_FLAT_BOX);
  Control& control = addControl(number, kindImage, widget, x, y, w, h);
  // The image must be set before showImage, which reads it.
  control.image = image;
  showImage(control);
}

void separator(int number, int x, int y, int w, int h, int flags) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new Fl_Box(r.x, r.y, r.w, r.h);
  // Only exactly separatorThin gives a filled dark bar; every other flags value draws an engraved
  // line.
  if (flags == separatorThin) {
    widget->box(FL_FLAT_BOX);
    widget->color(FL_DARK3);
  } else {
    widget->box(FL_ENGRAVED_FRAME);
  }
  addControl(number, kindSeparator, widget, x, y, w, h);
}

void columnList(int number, int x, int y, int w, int h, const std::string& title, int width) {
  if (!placeControl(number, x, y)) return;
  Rect r = onScreen(x, y, w, h);
  auto* widget = new ColumnView(r.x, r.y, r.w, r.h);
  // The inner browser reports the control's events, so choosing a row raises a click.
  Control& control = addControl(number, kindColumns, widget, x, y, w, h, widget->rowsView);
  control.columnTitles = {title};
  // The trailing 0 ends the list that Fl_Browser reads; the browser keeps a pointer to this array,
  // not a copy.
  control.columnWidths = {menuPixels(width), 0};  // screen pixels, for FLTK
  widget->rowsView->column_widths(control.columnWidths.data());
  widget->setColumns(control.columnTitles, control.columnWidths);
}

// The position is clamped to 0..number of titles. It always falls before the trailing 0 in
// columnWidths, because that vector is one longer than columnTitles.
void addColumn(int number, int position, const std::string& title, int width) {
  auto found = controlRegistry.find(number);
  if (found == controlRegistry.end() || found->second.kind != kindColumns) return;
  Control& control = found->second;
  size_t at = std::min(static_cast<size_t>(std::max(position, 0)), control.columnTitles.size());
  control.columnTitles.insert(control.columnTitles.begin() + at, title);
  control.columnWidths.insert(control.columnWidths.begin() + at, menuPixels(width));
  auto* view = static_cast<ColumnView*>(control.widget);
  // Passed again because the insert may have moved the vector's storage, which would leave the
  // browser reading the old array.
  view->rowsView->column_widths(control.columnWidths.data());
  view->setColumns(control.columnTitles, control.columnWidths);
  view->rowsView->redraw();
}
