// The bottom of the window files: which game window number stands for
// which window, and the one event queue of the game. Screen, input and the
// FLTK side all meet here, so none of them needs another.
#pragma once

struct PlatformEvent {
  int kind, window, gadget, type, timer;
};

// False when the queue is empty.
bool takePlatformEvent(PlatformEvent& event);
bool platformEventsWaiting();
void dropEventsOfControl(int control);
void dropEventsOfWindow(int window);
void clearPlatformEvents();
