// Ship selection panels and the ship editor.
#pragma once
void addPlayerTab(int player);
void showShipValues(int target);
void openShipEditor();
void editShipAttribute(int field);
