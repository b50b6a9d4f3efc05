// One match from the filled ship table until the player leaves or restarts.
#pragma once

void runMatch();

// runMatch in its three stages, so that tests can script input between
// frames: open the window and set the match up; run one frame (false once
// the player has left or asked for a restart); close the match.
void openMatch();
bool playMatchFrame();
void closeMatch();

// The steps of one frame in their order; playMatchFrame runs them all, the
// benchmark times them one by one.
struct MatchStep {
  const char* name;
  void (*run)();
};
extern const MatchStep matchSteps[];
extern const int matchStepCount;
