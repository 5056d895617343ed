#pragma once
// Puts the game together: hands app's router and application object the scenes they build
// (the five levels, the HUD over each, the menu, game over and the final screen) and the
// sound and rewarded-video services they start and pause (see app/GameParts.h). The desktop
// entry runs it before the native entry, and resetProcessState runs it again, so that any
// process that plays the game has them; it is the one place above every subsystem that knows
// them all.

void installGameParts();
