// QRXIFTest: the QRX exchange test program. Sender (default, a QRX server),
// receiver (-r, a QRX client) or the model host's imitation (-m).
#pragma once

#include "Tamsel.h"

// The program's own names, apart from the library's (which has a server()).
namespace qrxiftest {

// Settings, set once by the options.
extern char server[128];
extern int port;
extern double testi;

// The imitation's fixed ports: the master and the command terminal.
constexpr int kEmulatorMasterPort = 49000;
constexpr int kEmulatorVantorPort = 49001;

int main_t1(int argc, char** argv);
void usage(const char* pname);

// The emulator's main loop (QRXIFEmulator.cpp); never returns.
[[noreturn]] void master(int port);

}  // namespace qrxiftest
