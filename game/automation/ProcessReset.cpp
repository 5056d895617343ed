#include "automation/ProcessReset.h"

#include <engine/ProcessState.h>
#include <engine/Ref.h>

#include "app/GameData.h"
#include "app/SavedDataNotice.h"
#include "automation/GameAssembly.h"
#include "characters/Bat.h"
#include "characters/Bird.h"
#include "characters/Fox.h"
#include "characters/Helper.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "hud/UltimateView.h"
#include "platform/HostActivity.h"
#include "platform/NativeCallbacks.h"
#include "platform/Platform.h"
#include "services/GameSharing.h"
#include "services/LanterraAudioPlayer.h"

namespace {

void resetWalkingSpeeds() {
    Wolf::speed = 300;
    Fox::speed = 300;
    Bat::speed = 500;
    Bird::speed = 400;
    Hunter::speed = 400;
}

}  // namespace

void resetGameDataToStartUp() {
    GameData::restoreStartUpValues();
    resetWalkingSpeeds();
}

void resetProcessState() {
    // The engine first: tearing the scenes down runs the game's exit hooks and destructors,
    // which still write game state (an ultimate gives up its share, a later level puts the
    // wolves' speed back); everything below then starts from its start-up value.
    engine::resetProcessState();

    resetGameDataToStartUp();
    UltimateView::resetRunningCount();

    GameSharing::errorHandler = nullptr;
    GameSharing::requestCallback = nullptr;
    GameSharing::requestIsBeingProcessed = false;
    GameSharing::localPlayerScore = -1;

    LanterraAudioPlayer* player = LanterraAudioPlayer::getInstance();
    player->isMusicPlaying = false;
    player->isMusicPaused = false;
    player->takePlayedEffects();

    // The helper goes while its rewarded video is still installed: it stops listening to it.
    Helper::forgetInstance();
    engine::Ref::drainReleasePool();
    Platform::reset();
    HostActivity::instance() = HostActivity();
    NativeCallbacks::setHandlers(NativeCallbacks::defaultHandlers());
    NativeCallbacks::setScriptOnly(false);
    NativeCallbacks::setObserver({});
    SavedDataNotice::reset();
    installGameParts();
}
