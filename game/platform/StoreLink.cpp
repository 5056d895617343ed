/*
 * Turns the configured store address, or the default when it is not usable, into a page opened by
 * the host.
 */
#include "platform/StoreLink.h"

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "platform/LocalGameServices.h"
#include "platform/Platform.h"

std::string StoreLink::address() {
    const std::string& configured = Platform::settings().storeUrl;
    return ServiceSettings::isUsableUrl(configured) ? configured : ServiceSettings::kDefaultStoreUrl;
}

bool StoreLink::open() {
    const std::string url = address();
    // Noted before the host is asked, so the record is there even when the page could not be
    // opened.
    if (auto* local = dynamic_cast<LocalGameServices*>(&Platform::gameServices())) local->noteOpened("store");
    const bool opened = engine::Runtime::instance().host().openURL(url);
    if (!opened) engine::Log::warn("services", "the store page %s could not be opened", url.c_str());
    return opened;
}
