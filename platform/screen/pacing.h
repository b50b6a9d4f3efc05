// Sixty steps a second on every machine: presenting waits for the next
// 1/60 s tick.
#pragma once

// Frame pacing is on unless switched off; test programs that step
// thousands of frames switch it off.
void setFramePacing(int on);
// Wait for the next 1/60 s tick when frame pacing is on.
void waitForFrameTick();
