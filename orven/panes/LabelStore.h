// The labelling files as the program holds them: one store, by path, that
// every pane draws from (GUI thread only). A path is read at its first use
// in the run and again whenever the file has changed since it was last
// tried; a read that fails, or gives less than the file held when it was
// stamped (renamed away or being written for a moment), keeps what the path
// held. Only the first read of a path can end the program: a later pane, a
// reopened console or a pane switched to another model type takes what the
// program holds.
#pragma once

#include "LabelFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the program holds of one labelling file.
struct HeldLabels {
    std::vector<LabelDraw> labels;
    Outline outline;
};

// What `path` holds, read first where it has to be. A first read that
// cannot be had ends the session with a line naming the file and why
// (EndSessionFor), unless the working directory is gone with its files;
// the path then holds nothing.
std::shared_ptr<const HeldLabels> HeldLabelsOf(const char* path);

// The text of a labelling file up to kMaxLabelFileBytes, with a status line
// when the file is longer; none when it cannot be opened or is no regular
// file, `why` (when given) then saying so. It is opened without waiting,
// so a FIFO at its name is refused, not waited on.
std::optional<std::string> ReadLabellingFile(const char* path, std::string* why = nullptr);
