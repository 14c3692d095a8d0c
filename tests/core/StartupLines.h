// The status lines of a start-up that meets no problem, in their order, and
// the line under a start-up abort that pauses for its lines to be read.
#pragma once

#include <string>
#include <vector>

namespace orven::testing {

inline const std::vector<std::string> kStartupLines = {
    " ",
    " ",
    "### STARTING UP ORVEN ###",
    " ",
    " ",
    " STARTING NOXEL... PLEASE WAIT",
    " ",
    " NOXEL STARTUP COMPLETE... MODEL SERVER INITIALIZED",
    " ",
    " STARTING MODELCOMMANDING SUPPORT... PLEASE WAIT",
    " ",
    " SIM COMMANDING INITIALIZED",
    " ",
    " STARTING ORVEN MAIN INTERFACE...",
    " ",
    " ",
    " PILVAR STARTUP COMPLETE... SELECT A MODEL CONNECT BUTTON",
    " ",
};

inline const std::string kPauseNotice =
    " ORVEN ENDS BY ITSELF IN 50 SECONDS... CLOSING THIS WINDOW ENDS IT NOW";

}  // namespace orven::testing
