// Noxel, the model data relay: finds the first running model, starts the
// local data server for it, registers the variables of its names file,
// announces readiness and copies every value change into the tracker.
//
// The main body is a library of its own (noxel_core), apart from the
// program's entry, so that other programs can drive its steps.
#pragma once

#include "Tamsel.h"

namespace orven::noxel {

// Program-wide state of the main body.
extern int hbsd;  // master connection, or -1
extern char hbserver[MODEL_HOST_TOKEN_MAX + 1];  // model host text
extern int hbport;  // master port
extern char curhost[32];  // local host name
extern char curuser[32];  // login name
extern ModelTableEntry curmodel;  // ShmID -1 while none is chosen
extern ShmTrackerEntry conmodel;  // filled by ConnectToModel
extern int count;  // running models reported
extern char namesfile[4096];  // the names file
extern char line[4096];  // input line buffer

constexpr const char* kNamesFile = "ModelVariablesDataBase.dat";

// Sets the state as the main body starts: DEBUG 0, the local host and login
// names, SIM_PORT's port, no model chosen, the names file. Noxel and the
// library's test menu both begin with it.
void StartMainBody();
// The start-up body: never returns (Noxel.cpp).
[[noreturn]] void main_t3(int argc, char** argv);
// Reads the model host and connects to the master on HUBRIN_PORT; returns
// the connection, or -1. A missing or empty address file ends the process.
int choosehubrin();
// Takes the first running model into curmodel (ShmID -1 when none).
void choosemodel();
// Removes the segment files of an earlier run for hbserver and hbport.
void RemoveEarlierRunSegments();

// Registration and relay loop (RelayLoop.cpp): returns when Noxel is to end,
// with the status it ends with: EXIT_FAILURE when the names file was
// refused at one of its caps, else 0.
int waitforchanges();

}  // namespace orven::noxel
