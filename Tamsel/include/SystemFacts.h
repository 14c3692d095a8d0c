// Facts that the programs and their tests share: the files of the working
// directory, the simulation master's port, the limits on what the model host
// announces and the names of segment files.
// The emulated model host keeps its own on purpose: it is the peer that
// these facts are checked against.
#pragma once

#include "FileFacts.h"

// Port of the simulation master on the model host.
constexpr int HUBRIN_PORT = 2525;

// The most the model host may announce, each count refused with a line
// before anything is sized or read from it. The models that run here have a
// few hundred to some thousands of value indexes and names and a handful of
// procedures; what a count at its limit sizes stays under 12 MB (the name
// directory, the largest).
// Value indexes: the value table and the data server's link buffer (2 MB
// and 1.5 MB).
constexpr int kMaxModelIndexes = 65536;
// Names (88 bytes each in the name directory, 11.5 MB): room for every
// value index to carry a second name.
constexpr int kMaxModelNames = 2 * kMaxModelIndexes;
// Procedures (64 bytes each in the procedure table, 4 MB).
constexpr int kMaxModelProcedures = 65536;
// Entries of the lists of running models (280 bytes each, 1.1 MB) and of
// target machines (72 bytes each).
constexpr int kMaxHostListEntries = 4096;

// The model host's address, read by all three programs.
constexpr const char* MODEL_SERVER_ADDRESS_FILE = orven::files::kServerAddress.path;

// The console holds the lock of this file of its working directory for its
// whole life, so one console at a time runs there, whoever runs it.
constexpr const char* CONSOLE_LOCK_FILE = "ORVEN.lock";
// Beside the lock, the console's session mark: a socket it listens at for
// its whole life, which the relays look at before they start.
constexpr const char* CONSOLE_MARK_FILE = "ORVEN.mark";

// Each relay writes its token (no line end) into its state file once it is up.
constexpr const char* NOXEL_STATE_FILE = "NoxelState.dat";
constexpr const char* NOXEL_STATE_TOKEN = "NoxelUp";
constexpr const char* PILVAR_STATE_FILE = "PilvarState.dat";
constexpr const char* PILVAR_STATE_TOKEN = "PilvarUp";

// A segment named "/_host_port_id_suffix" lives in the file of the working
// directory whose name has this character in place of the '/':
// "X_host_port_id_suffix".
constexpr char SEGMENT_FILE_MARK = 'X';

// Suffixes of a model's segments: the tracker, the value table, the name
// directory and the procedure table.
constexpr const char* TRACKER_SEGMENT = "T";
constexpr const char* VALUE_TABLE_SEGMENT = "DIT";
constexpr const char* NAME_DIRECTORY_SEGMENT = "RIT";
constexpr const char* PROCEDURE_TABLE_SEGMENT = "PT";
