// The join-server window on real FLTK windows (under Xvfb), joining a
// real listening socket on port 6700 or failing to.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "files/ship_data.h"
#include "game/menu_loop.h"
#include "lan/messages.h"
#include "menu/join.h"
#include "platform/network/network.h"
#include "platform/screen/drawing.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"
#include "state/state.h"
#include "tests/shown_box.h"
#include "tests/support.h"

namespace {

// The failure as the message box log records it, title and text joined by a bar; the menu test at
// the end sees the same title and text on the real FLTK box.
const std::string joinFailure = "Fehler|Konnte Server nicht finden";

// One expected control of the join window: its number, its kind, the geometry controlGeometry must
// report, and the text it starts with.
struct ControlRow {
  int number, kind, x, y, w, h;
  std::string text;
};

class Join : public ::testing::Test {
 protected:
  void SetUp() override {
    // Order matters: the state is reset before the network starts, and the message box script is
    // emptied so no answer from an earlier test is left over. The three classes give the ship
    // combo its items.
    resetGameState();
    startNetwork();
    scriptMessageBoxes({});
    shipClasses.assign(3, ShipClass{});
    const char* names[] = {"Fregatte", "Galeone", "Kutter"};
    for (int i = 0; i < 3; i++) shipClasses[i].name = names[i];
    // The join window is checked to be centred on window 0, so window 0 has to exist before
    // openJoinDialog runs.
    ASSERT_TRUE(openWindow(0, 0, 0, 405, 180, "Kaperwind", windowCloseBox | windowCentred, noOwner));
    openJoinDialog();
    ASSERT_TRUE(windowExists(6));
  }
  void TearDown() override {
    closeAllWindows();
    stopNetwork();
  }
  // Control 74 is the server name field. Any box joinServer raises must already be scripted, or
  // the test has no answer for it.
  void joinWith(const std::string& host) {
    setText(74, host);
    joinServer();
  }
};

TEST_F(Join, WindowHoldsItsControlsInOrder) {
  EXPECT_EQ(windowTitle(6), "Server Beitreten");
  int x0, y0, w0, h0, x, y, w, h;
  ASSERT_TRUE(windowGeometry(0, x0, y0, w0, h0));
  ASSERT_TRUE(windowGeometry(6, x, y, w, h));
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 135);
  // A tolerance of one pixel covers the integer halving. For example, w0 = 405 puts the main
  // menu's centre at x0 + 202, while w = 150 puts the dialog's centre at x + 75.
  EXPECT_NEAR(x + w / 2, x0 + w0 / 2, 1) << "centred on the main menu";
  EXPECT_NEAR(y + h / 2, y0 + h0 / 2, 1);
  EXPECT_TRUE(windowRegistry[6].flags & windowCloseBox);

  // The text field starts empty, and the combo shows the first class name because its selection
  // starts at index 0.
  std::vector<ControlRow> table = {
      {73, kindFrame, 5, 5, 140, 45, "Servername"},
      {74, kindText, 15, 20, 120, 20, ""},
      {75, kindFrame, 5, 55, 140, 45, "Schiffauswahl"},
      {76, kindCombo, 15, 70, 120, 20, "Fregatte"},
      {77, kindButton, 70, 105, 75, 25, "Beitreten"},
  };
  for (const ControlRow& row : table) {
    SCOPED_TRACE(row.number);
    ASSERT_TRUE(controlGeometry(row.number, x, y, w, h));
    EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({row.x, row.y, row.w, row.h}));
    EXPECT_EQ(controlRegistry[row.number].kind, row.kind);
    EXPECT_EQ(controlRegistry[row.number].window, 6);
    EXPECT_EQ(getText(row.number), row.text);
  }
  // The combo lists every class in shipClasses order, in column 0 of each item.
  ASSERT_EQ(countItems(76), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(itemText(76, i, 0), shipClasses[i].name);
  EXPECT_EQ(getState(76), 0);
}

TEST_F(Join, NoServerShowsTheErrorAndKeepsTheWindow) {
  // With nothing listening on lanPort, every host below must fail the same way.
  closeServer();
  localPlayers = 1;
  // The hosts are a refused address, a name that cannot resolve, an empty string and a string of
  // blanks.
  std::vector<std::string> hosts = {"127.0.0.1", "no-such-host.invalid", "", "   "};
  // One Yes answer per attempt, so the log ends with exactly one failure entry per join.
  scriptMessageBoxes(std::vector<int>(hosts.size(), messageYes));
  for (const std::string& host : hosts) joinWith(host);
  EXPECT_EQ(messageBoxLog(), std::vector<std::string>(hosts.size(), joinFailure));
  EXPECT_EQ(serverConnection, 0);
  EXPECT_EQ(netRole, 0);
  // A failed join leaves localPlayers as it was. The successful join in the next test sets it to
  // 0.
  EXPECT_EQ(localPlayers, 1);
  EXPECT_TRUE(windowExists(6)) << "open for another try";
}

TEST_F(Join, AServerThatAcceptsClosesTheWindowAndMakesUsItsClient) {
  // The server in this same process accepts, so the join's connect succeeds.
  ASSERT_NE(openServer(lanPort), 0);
  localPlayers = 2;
  // Blanks around the name must not stop the join from connecting.
  joinWith(" localhost ");
  EXPECT_NE(serverConnection, 0);
  EXPECT_EQ(netRole, 2);
  EXPECT_EQ(localPlayers, 0);
  EXPECT_FALSE(windowExists(6));
  EXPECT_TRUE(messageBoxLog().empty());
  // The listening side learns of the client only through serverEvent. The loop polls up to 3000
  // times with 1 ms sleeps, about three seconds, until any event arrives.
  int event = netNone;
  for (int i = 0; i < 3000 && event == netNone; i++) {
    event = serverEvent();
    if (event == netNone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(event, netConnected) << "the host sees its client";
}

TEST_F(Join, AFailedRetryDropsTheEarlierConnection) {
  ASSERT_NE(openServer(lanPort), 0);
  joinWith("127.0.0.1");
  // The first connection's handle is kept to check later that the failed retry closed it.
  int earlier = serverConnection;
  ASSERT_NE(earlier, 0);
  // The successful join closed window 6, so openJoinDialog opens it again. With the server closed,
  // the retry must fail.
  closeServer();
  openJoinDialog();
  scriptMessageBoxes({messageYes});
  joinWith("127.0.0.1");
  EXPECT_EQ(messageBoxLog(), std::vector<std::string>{joinFailure});
  EXPECT_EQ(serverConnection, 0);
  // The retry does not keep the earlier connection open next to the failure.
  EXPECT_EQ(connectionOpen(earlier), 0);
  EXPECT_TRUE(windowExists(6));
}

// As the player meets it: the real menu loop, "Server Beitreten" on the
// LAN page, an address where nothing listens, "Beitreten". FLTK's box has
// one button, "OK"; pressing it leaves the window open for another try.
TEST(JoinFromTheMenu, NoServerShowsFehlerWithOneOkButton) {
  TempDir dir;
  resetGameState();
  startNetwork();
  closeServer();
  networkAvailable = 1;
  prepareMenuFolder();
  scriptMessageBoxes({});
  startMenu();
  // click raises the control's user event, then gives the menu loop three passes to handle it
  // before the next step.
  auto click = [](int control) {
    simulateUserEvent(control);
    for (int pass = 0; pass < 3; pass++) runMenuPass();
  };
  click(4);   // " Lan Game"
  click(17);  // "Server Beitreten"
  ASSERT_TRUE(windowExists(6));
  setText(74, "127.0.0.1");
  ShownBox box;
  // Between watchForBox and stopWatching, the box the click raises is captured: its title, texts
  // and button labels, and how often it was answered.
  watchForBox(box);
  click(77);  // "Beitreten"
  stopWatching(box);
  EXPECT_EQ(box.answered, 1);
  EXPECT_EQ(box.title, "Fehler");
  EXPECT_NE(box.texts.find("Konnte Server nicht finden"), std::string::npos) << box.texts;
  EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(windowExists(6));
  EXPECT_EQ(serverConnection, 0);
  closeAllWindows();
  stopNetwork();
}

}  // namespace
