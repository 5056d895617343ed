/*
 * Hands out the parsed commands in order, then a default Next.
 */
#include "automation/ScriptFile.h"

ScriptSource::Next ScriptFile::next(bool) {
    if (position_ >= commands_.size()) return {};
    return {Status::Command, commands_[position_++], {}};
}
