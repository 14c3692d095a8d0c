// Pilvar, the model command relay: takes the console's command texts from
// the tracker's to-model ring, sends each to the model terminal and stores
// the terminal's reply in the response ring.
#pragma once

#include "Tamsel.h"

namespace orven::pilvar {

// Program-wide state of Pilvar's one thread.
extern char hbserver[MODEL_HOST_TOKEN_MAX + 1];  // model host text
extern int hbport;  // simulation master port, HUBRIN_PORT
extern int hbsd;  // current master connection, or -1
extern ModelTableEntry curmodel;  // ShmID -1 while none is chosen
extern int count;  // running models reported
extern int vantorportnum;  // the model terminal's port
extern int VNTRPortK;  // command link to the terminal
extern ShmTrackerEntry* shm_t;  // the attached tracker

// Waits for a reply line and for each further line of a long reply.
constexpr int kReplyWaitMs = 5000;
constexpr int kDrainWaitMs = 1000;

// Start-up (PilvarStart.cpp).
int main_t3(int argc, char** argv);
int choosehubrin();
int choosemodel();
int InitCmdr();

// Forwarding (EnableStream.cpp).
[[noreturn]] void EnableStream();
void SendCMD(int target_thread, const char* cmd);
int OpenVantorPort(const char* modelhostIP, int vantorportnum);
int SendCommandDirectToVantor(const char* text);

}  // namespace orven::pilvar
