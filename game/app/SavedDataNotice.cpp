/*
 * Shows at most one message box a run about trouble with saved data. check() takes the settings'
 * warnings, or the local game services' when the settings have none, and words the first through
 * messageFor(). That function sorts warnings by searching their text, so its cases depend on the
 * stores' wording.
 */
#include "app/SavedDataNotice.h"

#include <engine/Runtime.h>
#include <engine/Settings.h>

#include "platform/LocalGameServices.h"
#include "platform/Platform.h"

bool SavedDataNotice::told_ = false;

std::string SavedDataNotice::messageFor(const std::string& warning) {
    // The store names what it did with a damaged file ("... moved to <copy> ..."), and each
    // of its messages names the file it is about.
    const bool records = warning.find("services.db") != std::string::npos;
    // Tested before the plain records case, which would match this warning too.
    if (records && warning.find("moved to") != std::string::npos)
        return "Your local leaderboard and achievement records were damaged and could not be read, so "
               "they start afresh. The damaged file was kept. (" +
               warning + ")";
    if (records)
        return "Your local leaderboard and achievement records cannot be saved at the moment: new "
               "records are kept while the game runs. (" +
               warning + ")";
    if (warning.find("moved to") != std::string::npos)
        return "Your saved settings were damaged and could not be read, so the sound setting, hearts "
               "and best score start afresh. The damaged file was kept. (" +
               warning + ")";
    return "Your progress cannot be saved at the moment: the sound setting, hearts and best score "
           "are kept while the game runs and saved as soon as that works again. (" +
           warning + ")";
}

void SavedDataNotice::check() {
    if (told_) return;
    // The settings first; then the local records' own store.
    const std::vector<std::string>* warnings = &engine::Settings::instance().warnings();
    // With other game services installed the cast gives null and the pointer stays on the empty
    // settings list.
    if (warnings->empty())
        if (const auto* local = dynamic_cast<const LocalGameServices*>(&Platform::gameServices()))
            warnings = &local->storeWarnings();
    if (warnings->empty()) return;
    // Set before the box opens, so a check() made meanwhile returns at once.
    told_ = true;
    engine::Runtime::instance().host().messageBox(messageFor(warnings->front()), kTitle);
}
