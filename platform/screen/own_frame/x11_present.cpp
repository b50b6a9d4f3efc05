// Our frame to an X11 window, scaled by the X server: the frame goes
// into shared memory, which the server uses as a pixmap of the frame's
// size (or copies into one where it cannot), and RENDER scales it
// into its place in the window (placeFrame): a whole multiple with the
// nearest-neighbour filter from twice its size up, a bilinear stretch
// below. The server does that on the other core while we compose the next
// frame, and only the frame's own 7 MB cross over, not the window's 33 MB
// of a 4K desktop. The window's background is black, so the server itself
// paints the margins around the frame whenever they are uncovered. The
// presenter has an X connection of its own, so that SDL's event loop never
// sees (or swallows) what passes on it.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <vector>

#include "platform/screen/own_frame/own_frame.h"

namespace {

struct Presenter {
  Display* display = nullptr;
  Window window = 0;
  XShmSegmentInfo shm{};
  bool attached = false;
  XImage* image = nullptr;
  Pixmap pixmap = 0;
  bool sharedPixmap = false;              // the pixmap is our shared memory itself
  GC gc = nullptr;
  Picture from = 0, to = 0;
  int width = 0, height = 0;              // of the frame
  int shownWidth = 0, shownHeight = 0;    // of the window, as last placed in
  FramePlace place{};                     // where the frame goes there
  bool inFlight = false;                  // a frame handed over, not yet known done
};

Presenter presenter;
bool serverStretch = true;
bool xError = false;
int (*otherXErrors)(Display*, XErrorEvent*) = nullptr;

// Errors on our connection (a window destroyed under a frame in flight, a
// server that cannot attach our memory) are noted, not fatal; those of
// SDL's and FLTK's connections go on to their handler.
int noteXError(Display* display, XErrorEvent* event) {
  if (display == presenter.display) {
    xError = true;
    return 0;
  }
  return otherXErrors ? otherXErrors(display, event) : 0;
}

void releasePresenter() {
  Presenter& p = presenter;
  if (p.display) {
    XSync(p.display, False);
    if (p.from) XRenderFreePicture(p.display, p.from);
    if (p.to) XRenderFreePicture(p.display, p.to);
    if (p.gc) XFreeGC(p.display, p.gc);
    if (p.pixmap) XFreePixmap(p.display, p.pixmap);
    if (p.attached) XShmDetach(p.display, &p.shm);
    XSync(p.display, False);
  }
  if (p.image) {
    p.image->data = nullptr;
    XDestroyImage(p.image);
  }
  if (p.shm.shmaddr) shmdt(p.shm.shmaddr);
  if (p.display) XCloseDisplay(p.display);
  presenter = Presenter{};
  // Hand error handling back, unless another handler was set after ours
  // (it may pass errors on to ours, which passes them on in turn).
  auto current = XSetErrorHandler(otherXErrors);
  if (current != noteXError) XSetErrorHandler(current);
}

// 32-bit pixels with red, green and blue where our frame has them.
bool frameLikeVisual(const XWindowAttributes& a) {
  return a.depth >= 24 && a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0x00FF00 &&
         a.visual->blue_mask == 0x0000FF;
}

bool makeSharedImage(Visual* visual, int depth) {
  Presenter& p = presenter;
  p.image = XShmCreateImage(p.display, visual, depth, ZPixmap, nullptr, &p.shm, p.width, p.height);
  if (!p.image || p.image->bits_per_pixel != 32 || p.image->bytes_per_line != p.width * 4) return false;
  p.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(p.image->bytes_per_line) * p.height, IPC_CREAT | 0600);
  if (p.shm.shmid < 0) return false;
  void* memory = shmat(p.shm.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(p.shm.shmid, IPC_RMID, nullptr);
    return false;
  }
  p.shm.shmaddr = p.image->data = static_cast<char*>(memory);
  p.shm.readOnly = False;  // a pixmap on it must be writable for the server
  // A server on another machine cannot attach our memory; it says so by
  // an error, not a return value.
  xError = false;
  p.attached = XShmAttach(p.display, &p.shm) != 0;
  XSync(p.display, False);
  shmctl(p.shm.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  if (xError) p.attached = false;
  return p.attached;
}

// Where the server can, the frame's pixmap is our shared memory itself, so
// that it scales the frame from there without copying it first.
void makeSharedPixmap(int depth) {
  Presenter& p = presenter;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(p.display, &major, &minor, &pixmaps) || !pixmaps ||
      XShmPixmapFormat(p.display) != ZPixmap)
    return;
  xError = false;
  Pixmap pixmap = XShmCreatePixmap(p.display, p.window, p.shm.shmaddr, &p.shm, p.width, p.height, depth);
  XSync(p.display, False);
  if (xError || !pixmap) return;
  p.pixmap = pixmap;
  p.sharedPixmap = true;
}

bool makePictures(Visual* visual, int depth) {
  Presenter& p = presenter;
  XRenderPictFormat* format = XRenderFindVisualFormat(p.display, visual);
  if (!format) return false;
  makeSharedPixmap(depth);
  if (!p.pixmap) p.pixmap = XCreatePixmap(p.display, p.window, p.width, p.height, depth);
  p.gc = XCreateGC(p.display, p.pixmap, 0, nullptr);
  XRenderPictureAttributes edges{};
  edges.repeat = RepeatPad;  // the border pixels blend with themselves, not with black
  p.from = XRenderCreatePicture(p.display, p.pixmap, format, CPRepeat, &edges);
  p.to = XRenderCreatePicture(p.display, p.window, format, 0, nullptr);
  XRenderSetPictureFilter(p.display, p.from, const_cast<char*>(FilterBilinear), nullptr, 0);
  return p.pixmap && p.gc && p.from && p.to;
}

void scaleTo(const FramePlace& place) {
  Presenter& p = presenter;
  XTransform t{{{XDoubleToFixed(double(p.width) / place.area.w), 0, 0},
                {0, XDoubleToFixed(double(p.height) / place.area.h), 0},
                {0, 0, XDoubleToFixed(1)}}};
  XRenderSetPictureTransform(p.display, p.from, &t);
  const char* filter = place.multiple >= 2 ? FilterNearest : FilterBilinear;
  XRenderSetPictureFilter(p.display, p.from, const_cast<char*>(filter), nullptr, 0);
}

// A new window size: the frame's new place, and the whole window black
// once; from then on the server keeps the margins black by itself.
void placeIn(int windowWidth, int windowHeight) {
  Presenter& p = presenter;
  p.place = placeFrame(p.width, p.height, windowWidth, windowHeight);
  p.shownWidth = windowWidth;
  p.shownHeight = windowHeight;
  if (p.place.area.w != p.width || p.place.area.h != p.height) scaleTo(p.place);
  XClearWindow(p.display, p.window);
}

}  // namespace

void allowServerStretch(int on) { serverStretch = on != 0; }

bool openX11Presenter(SDL_Window* window, int width, int height) {
  closeX11Presenter();
  if (!serverStretch || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Presenter& p = presenter;
  p.display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!p.display) return false;
  otherXErrors = XSetErrorHandler(noteXError);
  p.window = info.info.x11.window;
  XSetWindowBackground(p.display, p.window, BlackPixel(p.display, DefaultScreen(p.display)));
  p.width = width;
  p.height = height;
  int event = 0, error = 0;
  XWindowAttributes attributes;
  bool usable = XShmQueryExtension(p.display) && XRenderQueryExtension(p.display, &event, &error) &&
                XGetWindowAttributes(p.display, p.window, &attributes) && frameLikeVisual(attributes) &&
                makeSharedImage(attributes.visual, attributes.depth) &&
                makePictures(attributes.visual, attributes.depth);
  if (!usable) {
    releasePresenter();
    return false;
  }
  return true;
}

void closeX11Presenter() {
  if (presenter.display) releasePresenter();
}

bool x11PresenterOpen() { return presenter.display != nullptr; }

// The frame handed over last time has been read by now in a paced match
// (the server had a whole frame's time); the sync only waits when it has
// not, so that our memory is never rewritten while the server reads it.
void presentThroughX11(const SDL_Surface* frame, int windowWidth, int windowHeight) {
  Presenter& p = presenter;
  if (!p.display || frame->w != p.width || frame->h != p.height || windowWidth <= 0 || windowHeight <= 0)
    return;
  if (p.inFlight) XSync(p.display, False);
  if (xError) {
    releasePresenter();  // the window is gone or the server refused: SDL presents from now on
    return;
  }
  for (int row = 0; row < p.height; ++row)
    std::memcpy(p.image->data + static_cast<size_t>(row) * p.image->bytes_per_line,
                static_cast<const char*>(frame->pixels) + static_cast<size_t>(row) * frame->pitch,
                static_cast<size_t>(p.width) * 4);
  if (windowWidth != p.shownWidth || windowHeight != p.shownHeight) placeIn(windowWidth, windowHeight);
  const SDL_Rect& area = p.place.area;
  if (area.w == p.width && area.h == p.height) {
    // Room for the frame as it is: straight into the window, no scaling.
    XShmPutImage(p.display, p.window, p.gc, p.image, 0, 0, area.x, area.y, p.width, p.height, False);
  } else {
    if (!p.sharedPixmap)
      XShmPutImage(p.display, p.pixmap, p.gc, p.image, 0, 0, 0, 0, p.width, p.height, False);
    XRenderComposite(p.display, PictOpSrc, p.from, None, p.to, 0, 0, 0, 0, area.x, area.y, area.w,
                     area.h);
  }
  XFlush(p.display);
  p.inFlight = true;
}

// On a connection of its own, so that it reads the window however it was
// presented; after the presenter's frame is drawn.
bool readX11Window(SDL_Window* window, std::vector<Uint32>& pixels, int& width, int& height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  if (presenter.display) XSync(presenter.display, False);
  XSync(info.info.x11.display, False);
  Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!display) return false;
  XWindowAttributes a;
  XImage* shot = nullptr;
  if (XGetWindowAttributes(display, info.info.x11.window, &a))
    shot = XGetImage(display, info.info.x11.window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (shot) {
    width = a.width;
    height = a.height;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[static_cast<size_t>(y) * width + x] = XGetPixel(shot, x, y) & 0xFFFFFF;
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  return shot != nullptr;
}
