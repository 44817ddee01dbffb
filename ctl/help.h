// The help texts of zquiver-ctl, written out by hand so that they read well; a unit test
// checks that each names every option of its command.
#pragma once

#include <string>

#include "ctl/options.h"

// The help text of a command (Command::none: the overview of all commands).
std::string help_text(Command command);
