#pragma once
// What the game does with the host's native callbacks, installed over NativeCallbacks'
// defaults at start-up. Each runs on the engine's thread at the start of the frame after the
// host entered the callback, in the order they arrived:
//   a video is ready     -> GameData::isCacheRewardVideo;
//   watched to its end   -> two hearts, achievement 3, and the lost level again (one heart spent);
//   closed               -> after a full view only clears the reward flag, else the game-over screen;
//   score request answer -> GameSharing::callCppCallback.
// The watched and closed callbacks act only while the rewarded-video offer is open (the popup
// is in the running scene): a stray or repeated one cannot hand out hearts or end a game.

#include "platform/NativeCallbacks.h"

class RewardedVideoCallbacks {
public:
    RewardedVideoCallbacks() = delete;

    static NativeCallbacks::Handlers handlers();
    /// Makes these the handlers of the native callbacks. Engine thread.
    static void install();

    static void videoCached();
    static void videoViewed();
    static void videoDismissed();

private:
    static bool offerIsOpen();
};
