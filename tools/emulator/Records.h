// Byte layouts of what the model host sends and receives. The emulator keeps
// its own copy, pinned by offset, instead of the library's records header, so
// that a layout fault in the library shows up as a disagreement with this
// peer instead of being repeated by it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orven::modelhost {

struct WireModelEntry {  // one running model
    char Model[64];
    int32_t ShmID;
    char User[64];
    char RAlias[16];
    char Target[64];
    char TargetIP[32];
    int32_t LoadTime;
    double Clock;
    int32_t Mode;
    int32_t Healthy;
    int32_t VantorPort;
    int32_t RasketPort;
    int32_t QRXPort;
    int32_t QRXTestPort;
};
static_assert(sizeof(WireModelEntry) == 280);
static_assert(offsetof(WireModelEntry, ShmID) == 64);
static_assert(offsetof(WireModelEntry, User) == 68);
static_assert(offsetof(WireModelEntry, RAlias) == 132);
static_assert(offsetof(WireModelEntry, Target) == 148);
static_assert(offsetof(WireModelEntry, TargetIP) == 212);
static_assert(offsetof(WireModelEntry, LoadTime) == 244);
static_assert(offsetof(WireModelEntry, Clock) == 248);
static_assert(offsetof(WireModelEntry, Mode) == 256);
static_assert(offsetof(WireModelEntry, Healthy) == 260);
static_assert(offsetof(WireModelEntry, VantorPort) == 264);
static_assert(offsetof(WireModelEntry, RasketPort) == 268);
static_assert(offsetof(WireModelEntry, QRXPort) == 272);
static_assert(offsetof(WireModelEntry, QRXTestPort) == 276);

struct WireNameEntry {  // one model variable name
    char ModelName[65];
    char pad[3];
    int32_t Offset;
    int32_t Continuous;
    int32_t IO;
    int32_t CalcSegment;
    int32_t Hardware;
};
static_assert(sizeof(WireNameEntry) == 88);
static_assert(offsetof(WireNameEntry, Offset) == 68);
static_assert(offsetof(WireNameEntry, Continuous) == 72);
static_assert(offsetof(WireNameEntry, IO) == 76);
static_assert(offsetof(WireNameEntry, CalcSegment) == 80);
static_assert(offsetof(WireNameEntry, Hardware) == 84);

struct WireProcEntry {
    char ProcName[32];
    char ProcMask[32];
};
static_assert(sizeof(WireProcEntry) == 64);

struct WireTargetEntry {
    char Name[64];
    int32_t MaxModels;
    int32_t Avail;
};
static_assert(sizeof(WireTargetEntry) == 72);
static_assert(offsetof(WireTargetEntry, MaxModels) == 64);

struct WireBlockHeader {  // head of a change block
    int32_t count;
    int32_t pad;
    double clock;
};
static_assert(sizeof(WireBlockHeader) == 16);
static_assert(offsetof(WireBlockHeader, clock) == 8);

struct WireChange {  // one change record
    int32_t index;
    int32_t failed;
    double value;
    double safe_store;
};
static_assert(sizeof(WireChange) == 24);
static_assert(offsetof(WireChange, value) == 8);
static_assert(offsetof(WireChange, safe_store) == 16);

}  // namespace orven::modelhost
