#pragma once
// One match from the filled ship table until the player leaves or restarts.
void runMatch();
