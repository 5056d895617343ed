#pragma once
// The full-screen pictures and boards: splash, menu background, help page, the five level
// cards, the final picture, the game-over board, the about board and the video offer.

#include "Output.h"

namespace assetgen {

/// slashscreen.png, load_bg.png
void makeSplashAndMenu(Output& out);
/// gameinfo.png and gameinfo_1..5.png
void makeHelpAndLevelCards(Output& out);
/// gameWin.png, overBg.png, info_dev.png, warning.png
void makeEndingAndBoards(Output& out);

}  // namespace assetgen
