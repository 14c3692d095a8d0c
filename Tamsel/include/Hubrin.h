// Client calls of the simulation master (Hubrin) on the model host: the
// greeted connection, the user command, the lists of running models, names,
// procedures and targets, loading and killing a model.
//
// Every call but ConnectToHubrin and GetRunningModels works on a connection
// greeted by ConnectToHubrin. A call that fails after it has begun to talk
// closes that connection; one refused for a null argument leaves it open and
// prints nothing. Failures give -1 after one line on standard output. A
// count from the master above its limit (SystemFacts.h) is such a failure,
// before anything is sized or read from it. A count field gets only a count
// taken: one refused leaves it as it was.
#pragma once

#include <cstdio>

#include "SystemFacts.h"
#include "TamselRecords.h"

// The library's protocol revision, checked against the master's.
constexpr const char* TAMSEL_API_REV = "21.0";
// Client words of the greeting: the system's programs, and the one client
// that reads the master's first prompt itself.
constexpr const char* HUBRIN_CLIENT_TAMSEL = "Tamsel";
constexpr const char* HUBRIN_CLIENT_CORVIN = "Corvin";
// How long the greeting's accept byte and the first prompt may take.
constexpr int HUBRIN_ACCEPT_WAIT_MS = 2000;
constexpr int HUBRIN_PROMPT_WAIT_MS = 5000;
// How long the master may fall silent in the middle of one answer of the
// start-up calls (the revision, a count, a list of records): the time runs
// from the last byte that came, so a large table on a slow but live link
// still arrives whole.
constexpr int HUBRIN_ANSWER_WAIT_MS = 5000;

// Opens and greets a connection ("client host user"); consumes the first
// prompt unless the client word is "Corvin". The descriptor, or -1.
int ConnectToHubrin(const char* server, int port, const char* clientid);

// Sends "user NAME " (and the password, when given). 1 authenticated,
// 0 not authenticated or a password wanted (then nothing more is read),
// -1 failure (the connection is closed; a null User leaves it open).
int AuthenticateUser(int sd, const char* User, const char* Password);

// Greets the master, checks its revision and fetches the running models
// (all with ShmID -1, else those of that id). *Entry is malloc'd for the
// caller (null for an empty list); the connection is handed over open.
int GetRunningModels(const char* ServerIP, int Port, int ShmID, ModelTableEntry** Entry,
                     int* Entries);

// The relays' choice: the first of all running models into *First (its ShmID
// -1 when none runs), the list printed first when `list` is set. *Entries
// gets the number of running models; the connection is handed over open, or
// -1 with *First untouched.
int GetFirstRunningModel(const char* ServerIP, int Port, ModelTableEntry* First, int* Entries,
                         bool list);

// Fetches a model's name table straight into a new segment `shmfile`
// (changed in place by the segment layer). 0, or -1.
int GetNameTable(int sd, int ShmID, char* shmfile, int* Entries, int* DVSEntries);

// The same for the procedure table; a count of 0 creates no segment.
int GetProcedureTable(int sd, int ShmID, char* shmfile, int* Entries);

// The target machines: *Entry is malloc'd for the caller (null when empty).
// `sd`, or -1.
int GetAvailableTargets(int sd, TargetTableEntry** Entry, int* Entries);

// "load DIR NAME PARAMS": the answer's lines go to `responses` when given.
// 1 loaded (the new model in *Entry), 0 not loaded, -1 failure.
int LoadModel(int sd, const char* ModelDir, const char* ModelName, const char* Params,
              FILE* responses, ModelTableEntry* Entry);

// "kill ID": 1 killed, 0 not killed, -1 failure.
int KillModel(int sd, int shmid, FILE* responses);

// Prints a tracker's model and segment fields (only the heading for null).
void PrintModelInfo(const ShmTrackerEntry* ModelInfo);

// Byte-order hooks for received records; nothing to do on a little-endian host.
void MTESwap(ModelTableEntry* Entry, int flags);
void RITSwap(RealIndexTableEntry* Entry, int flags);
