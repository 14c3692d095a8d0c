// Records shared between the system's programs through segments, received
// from the simulation master or exchanged on sockets. Three separately built
// programs read and write these bytes, so every size and offset is pinned
// below: a change of compiler or field type must fail the build, not the run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Counts.h"
#include "RecordLayout.h"

// ---------------------------------------------------------------------------
// Records sent by the simulation master (host byte order, little-endian).

// One running model.
struct ModelTableEntry {
    char Model[64];
    int32_t ShmID;
    char User[64];
    char RAlias[16];
    char Target[64];
    char TargetIP[32];
    int32_t LoadTime;  // seconds since 1970-01-01
    double Clock;
    int32_t Mode;
    int32_t Healthy;
    int32_t VantorPort;
    int32_t RasketPort;
    int32_t QRXPort;
    int32_t QRXTestPort;
};

// One model variable name; the name directory segment is an array of them,
// sorted by name with ':' read as '_'.
struct RealIndexTableEntry {
    char ModelName[kModelNameMax + 1];
    char pad_[3];
    int32_t Offset;  // value index in the value table
    int32_t Continuous;  // its two low bits go into the value table entry
    int32_t IO;
    int32_t CalcSegment;
    int32_t Hardware;
};

struct ProcedureTableEntry {
    char ProcName[32];
    char ProcMask[32];
};

struct TargetTableEntry {
    char Name[64];
    int32_t MaxModels;
    int32_t Avail;
};

// ---------------------------------------------------------------------------
// The tracker segment and its rings.

// Slots in use and slots present of each ring, and the number of thread
// numbers that own a read counter.
constexpr uint32_t kFromModelSlots = 150;
constexpr uint32_t kFromModelCapacity = 160;
constexpr uint32_t kToModelSlots = 150;
constexpr uint32_t kToModelCapacity = 160;
constexpr uint32_t kResponseSlots = 8;
constexpr uint32_t kResponseCapacity = 10;
constexpr int kTrackerThreads = 5;
constexpr int kCommandTextSize = kCommandTextMax + 1;  // and the zero byte
constexpr int kResponseTextSize = 128;
constexpr int kSegmentNameSize = 128;  // including the zero byte
// The reply the command relay stores for a command the model terminal left
// unanswered; the console counts it as no reply.
constexpr const char* kNoReplyText = "NO REPLY FROM VANTOR\n";

struct FromModelEntry {
    int32_t dvsindex;  // value index, the clock index, or -1 (terminator)
    float value;
    int32_t type;  // never written
};

struct ToModelEntry {
    uint32_t thrdnum;
    char Command[kCommandTextSize];
};

struct ResponseEntry {
    uint32_t thrdnum;
    char response[kResponseTextSize];
};

// The counters and flags are read and written only through std::atomic_ref
// (TamselRings.h), never as plain fields, so they are declared plain here.
struct ShmTrackerEntry {
    ModelTableEntry Local;
    char RealIndexTable[kSegmentNameSize];
    int32_t RITCount;
    char DVSIndexTable[kSegmentNameSize];
    int32_t DITCount;
    char ProcedureTable[kSegmentNameSize];
    int32_t PTCount;
    int32_t ServerPID;
    int32_t ServerPort;
    int32_t InUse;
    int32_t num_threads_active;
    int32_t tot_model_names;
    uint32_t FromModelFifoIn;
    uint32_t FromModelFifoOut[kTrackerThreads];
    uint32_t ToModelFifoIn;
    uint32_t ToModelFifoOut;
    uint32_t ResponseFifoIn;
    uint32_t ResponseFifoOut[kTrackerThreads];
    uint32_t ServerReady;
    uint32_t ClientReady[kTrackerThreads];
    FromModelEntry FromModel[kFromModelCapacity];
    ToModelEntry ToModel[kToModelCapacity];
    ResponseEntry ZEVA_Response[kResponseCapacity];
};

// ---------------------------------------------------------------------------
// The value table: one entry per value index and one for the model clock.

// Bits of DVSIndexTableEntry::State, least significant first: 0..27 unused.
constexpr uint32_t kDvsInitialized = 1u << 28;
constexpr uint32_t kDvsFailed = 1u << 29;
constexpr int kDvsContinuousShift = 30;
constexpr uint32_t kDvsContinuousMask = 3u << kDvsContinuousShift;

struct DVSIndexTableEntry {
    double Value;
    double SafeStore;
    int32_t FirstRealIndex;
    uint32_t State;  // kDvs* bits
    uint32_t RegMask;  // bit n: command channel n registered this index
    uint32_t pad_;
};

constexpr uint32_t DvsContinuous(uint32_t state) {
    return (state & kDvsContinuousMask) >> kDvsContinuousShift;
}

// ---------------------------------------------------------------------------
// Records on sockets.

// Head of a change block from the model terminal.
struct ChangedDataHdr {
    int32_t dvs_count;  // records that follow; -1: a block without records
    int32_t pad_;
    double model_clock;  // seconds
};

// One change record from the model terminal.
struct ChangedData {
    int32_t index;
    int32_t failed;  // bit 0: the variable is failed
    double value;
    double safe_store;
};

// One change record on a data channel of the local data server.
struct ShortChangedData {
    int32_t index;  // value index, the clock index, or -1 (terminator)
    int32_t pad_;
    double value;
};

// ---------------------------------------------------------------------------
// The byte layout, pinned.

static_assert(sizeof(ModelTableEntry) == 280);
TAMSEL_AT(ModelTableEntry, Model, 0);
TAMSEL_AT(ModelTableEntry, ShmID, 64);
TAMSEL_AT(ModelTableEntry, User, 68);
TAMSEL_AT(ModelTableEntry, RAlias, 132);
TAMSEL_AT(ModelTableEntry, Target, 148);
TAMSEL_AT(ModelTableEntry, TargetIP, 212);
TAMSEL_AT(ModelTableEntry, LoadTime, 244);
TAMSEL_AT(ModelTableEntry, Clock, 248);
TAMSEL_AT(ModelTableEntry, Mode, 256);
TAMSEL_AT(ModelTableEntry, Healthy, 260);
TAMSEL_AT(ModelTableEntry, VantorPort, 264);
TAMSEL_AT(ModelTableEntry, RasketPort, 268);
TAMSEL_AT(ModelTableEntry, QRXPort, 272);
TAMSEL_AT(ModelTableEntry, QRXTestPort, 276);

static_assert(sizeof(RealIndexTableEntry) == 88);
TAMSEL_AT(RealIndexTableEntry, ModelName, 0);
TAMSEL_AT(RealIndexTableEntry, Offset, 68);
TAMSEL_AT(RealIndexTableEntry, Continuous, 72);
TAMSEL_AT(RealIndexTableEntry, IO, 76);
TAMSEL_AT(RealIndexTableEntry, CalcSegment, 80);
TAMSEL_AT(RealIndexTableEntry, Hardware, 84);

static_assert(sizeof(ProcedureTableEntry) == 64);
TAMSEL_AT(ProcedureTableEntry, ProcName, 0);
TAMSEL_AT(ProcedureTableEntry, ProcMask, 32);

static_assert(sizeof(TargetTableEntry) == 72);
TAMSEL_AT(TargetTableEntry, Name, 0);
TAMSEL_AT(TargetTableEntry, MaxModels, 64);
TAMSEL_AT(TargetTableEntry, Avail, 68);

static_assert(sizeof(FromModelEntry) == 12);
TAMSEL_AT(FromModelEntry, dvsindex, 0);
TAMSEL_AT(FromModelEntry, value, 4);
TAMSEL_AT(FromModelEntry, type, 8);

static_assert(sizeof(ToModelEntry) == 36);
TAMSEL_AT(ToModelEntry, thrdnum, 0);
TAMSEL_AT(ToModelEntry, Command, 4);

static_assert(sizeof(ResponseEntry) == 132);
TAMSEL_AT(ResponseEntry, thrdnum, 0);
TAMSEL_AT(ResponseEntry, response, 4);

static_assert(sizeof(ShmTrackerEntry) == 9776);
TAMSEL_AT(ShmTrackerEntry, Local, 0);
TAMSEL_AT(ShmTrackerEntry, RealIndexTable, 280);
TAMSEL_AT(ShmTrackerEntry, RITCount, 408);
TAMSEL_AT(ShmTrackerEntry, DVSIndexTable, 412);
TAMSEL_AT(ShmTrackerEntry, DITCount, 540);
TAMSEL_AT(ShmTrackerEntry, ProcedureTable, 544);
TAMSEL_AT(ShmTrackerEntry, PTCount, 672);
TAMSEL_AT(ShmTrackerEntry, ServerPID, 676);
TAMSEL_AT(ShmTrackerEntry, ServerPort, 680);
TAMSEL_AT(ShmTrackerEntry, InUse, 684);
TAMSEL_AT(ShmTrackerEntry, num_threads_active, 688);
TAMSEL_AT(ShmTrackerEntry, tot_model_names, 692);
TAMSEL_AT(ShmTrackerEntry, FromModelFifoIn, 696);
TAMSEL_AT(ShmTrackerEntry, FromModelFifoOut, 700);
TAMSEL_AT(ShmTrackerEntry, ToModelFifoIn, 720);
TAMSEL_AT(ShmTrackerEntry, ToModelFifoOut, 724);
TAMSEL_AT(ShmTrackerEntry, ResponseFifoIn, 728);
TAMSEL_AT(ShmTrackerEntry, ResponseFifoOut, 732);
TAMSEL_AT(ShmTrackerEntry, ServerReady, 752);
TAMSEL_AT(ShmTrackerEntry, ClientReady, 756);
TAMSEL_AT(ShmTrackerEntry, FromModel, 776);
TAMSEL_AT(ShmTrackerEntry, ToModel, 2696);
TAMSEL_AT(ShmTrackerEntry, ZEVA_Response, 8456);

static_assert(sizeof(DVSIndexTableEntry) == 32);
TAMSEL_AT(DVSIndexTableEntry, Value, 0);
TAMSEL_AT(DVSIndexTableEntry, SafeStore, 8);
TAMSEL_AT(DVSIndexTableEntry, FirstRealIndex, 16);
TAMSEL_AT(DVSIndexTableEntry, State, 20);
TAMSEL_AT(DVSIndexTableEntry, RegMask, 24);

static_assert(sizeof(ChangedDataHdr) == 16);
TAMSEL_AT(ChangedDataHdr, dvs_count, 0);
TAMSEL_AT(ChangedDataHdr, model_clock, 8);

static_assert(sizeof(ChangedData) == 24);
TAMSEL_AT(ChangedData, index, 0);
TAMSEL_AT(ChangedData, failed, 4);
TAMSEL_AT(ChangedData, value, 8);
TAMSEL_AT(ChangedData, safe_store, 16);

static_assert(sizeof(ShortChangedData) == 16);
TAMSEL_AT(ShortChangedData, index, 0);
TAMSEL_AT(ShortChangedData, value, 8);
