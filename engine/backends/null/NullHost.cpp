/*
 * Writes message boxes and links to the log instead of showing them, and keeps the links in
 * opened.
 */
#include "engine/Log.h"
#include "engine/NullBackends.h"
#include "engine/RecentWindow.h"

namespace engine {

void NullHost::messageBox(const std::string& text, const std::string& title) {
    Log::write(LogPriority::Warn, "Host", "message box \"" + title + "\": " + text);
}

bool NullHost::openURL(const std::string& url) {
    Log::write(LogPriority::Info, "Host", "open link " + url);
    opened.push_back(url);
    keepRecent(opened, NullAudio::kKeptCalls);
    // Reports success although no browser was started.
    return true;
}

}  // namespace engine
