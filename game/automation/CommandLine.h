#pragma once
// Parses redhood's command line into Options. Every option may be written "--name value" or
// "--name=value". A bad option gives one line naming it; nothing else is checked here (files
// are opened by whoever uses them).

#include <string>
#include <vector>

#include "automation/Options.h"

class CommandLine {
public:
    struct Result {
        Options options;
        /// Empty on success; otherwise one line naming the option.
        std::string error;
    };

    /// args without the program name. dataDirDefault and assetsDefault fill the options
    /// not given.
    static Result parse(const std::vector<std::string>& args, const std::string& dataDirDefault,
                        const std::string& assetsDefault);
    /// $XDG_DATA_HOME/redhood, else $HOME/.local/share/redhood, else ./redhood-data.
    static std::string defaultDataDir();
    static const char* usage();
    /// --help: the usage, what every option does and the script commands, in one screen.
    static std::string help();
    /// Text from outside as a one-line message may show it: control characters (a newline
    /// would break the line) become \xNN.
    static std::string printable(const std::string& text);
};
