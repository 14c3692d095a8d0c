// Noxel, the model data relay: finds the first running model, starts the
// local data server for it, registers the variables of its names file,
// announces readiness and copies every value change into the tracker.
//
// The main body is a library of its own (noxel_core), apart from the
// program's entry, so that other programs can drive its steps.
#pragma once

#include "Tamsel.h"

namespace orven::noxel {

// What one run of the main body holds; every step takes it.
struct RunState {
    int hbsd = -1;  // master connection, or -1
    char hbserver[MODEL_HOST_TOKEN_MAX + 1] = "";  // model host text
    int hbport = 0;  // master port
    char curhost[32] = "";  // local host name
    char curuser[32] = "";  // login name
    ModelTableEntry curmodel{};  // ShmID -1 while none is chosen
    ShmTrackerEntry conmodel{};  // filled by ConnectToModel
    int count = 0;  // running models reported
    char namesfile[4096] = "";  // the names file
    char line[4096] = "";  // input line buffer
};

// Sets the state as the main body starts: DEBUG 0, the local host and login
// names, SIM_PORT's port, no model chosen, the names file. Noxel and the
// library's test menu both begin with it.
void StartMainBody(RunState& s);
// The start-up body: never returns (Noxel.cpp).
[[noreturn]] void main_t3(int argc, char** argv);
// Reads the model host and connects to the master on HUBRIN_PORT; returns
// the connection, or -1. A missing or empty address file ends the process
// (RelayEnds.h).
int choosehubrin(RunState& s);
// Takes the first running model into curmodel (ShmID -1 when none).
void choosemodel(RunState& s);
// Removes the segment files of an earlier run for hbserver and hbport.
void RemoveEarlierRunSegments(const RunState& s);

// Registration and relay loop (RelayLoop.cpp): returns when Noxel is to end,
// with the end it met, once that end's line has been said.
tamsel::RelayEnd waitforchanges(RunState& s);

}  // namespace orven::noxel
