// Facts that the programs and their tests share: the files of the working
// directory, the simulation master's port and the names of segment files.
// The emulated model host keeps its own on purpose: it is the peer that
// these facts are checked against.
#pragma once

// Port of the simulation master on the model host.
constexpr int HUBRIN_PORT = 2525;

// The model host's address, read by all three programs.
constexpr const char* MODEL_SERVER_ADDRESS_FILE = "modelserveraddress";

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
