// What is clicked is what is shown: on the screen the game shows now (a screen over the game, a
// page of the menu, the HUD over a scene, with the message box when one is up), each cell that
// the interface's hit test finds under some point of it, active and holding an item, has that
// item shown and drawn there: most of the pixels that change when the screen is drawn again
// without the item lie inside the cell's rectangle. The sprite of each item shown by an active
// cell lies inside the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace demotest {

// The screen shown: the screen's type ("Distributeur"), "Menus page N" for a page of the menu,
// "HUD Salle" for the in-game interface over a scene; " message box" added while one is up.
std::string ShownScreenName();

// Checks the screen shown, as its last frame drew it; the back buffer is left as it was. Every
// failing cell is named, with its screen, in the one failure. The cells of kPendingElsewhere
// (DemoScreenCheck.cpp) are not reported, unless they pass.
::testing::AssertionResult ShownAsClicked();

}  // namespace demotest
