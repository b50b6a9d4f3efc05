// One match from the filled ship table until the player leaves or restarts.
#pragma once

void runMatch();

// runMatch in its three stages, so that tests can script input between
// frames: open the window and set the match up; run one frame (false once
// the player has left or asked for a restart); close the match.
void openMatch();
bool playMatchFrame();
void closeMatch();
