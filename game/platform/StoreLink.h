#pragma once
// The link to the game's page on the store, opened by the rate buttons. The address is a
// setting (ServiceSettings::storeUrl); the host opens it with the system's browser (headless,
// it is only logged). What was opened is noted for the state dump ("store").

#include <string>

class StoreLink {
public:
    StoreLink() = delete;

    /// The address the rate buttons open.
    static std::string address();
    /// Opens it; false when the host could not.
    static bool open();
};
