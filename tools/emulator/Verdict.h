// --check, and the verdict that --series prints first: what the host makes
// of a model file, for its validator. See README.md.
#pragma once

#include <string>

#include "Model.h"

namespace orven::modelhost {

// The verdict on a model the host read: its value index count, the name it
// gives, then each variable in the order the host computes them, as
// "LINE INDEX NAME KIND INITIAL MOTION NUMBER... ; SOURCE|- ;
// [TRIGGER RATE TARGET]...|- ; GATE... ; SCALE FULL|- ; LOW HIGH", the last
// the values it can take with nothing on (CalmReach).
void PrintVerdict(const ModelDef& def);

// A verdict or a series goes out in large writes, not a pipe's worth at a time.
void BufferOutput();

// Reads the model file once; prints the reason when the host refuses it.
bool ReadModel(const std::string& file, ModelDef& def);

// --check: prints the verdict on a model file. Exit status 0 when the host
// reads it, 1 when it refuses it.
int CheckModel(const std::string& file);

}  // namespace orven::modelhost
