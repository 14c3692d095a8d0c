// The library core's umbrella header: programs include this one file.
// Each family of calls keeps its declarations in its own header; a family
// that is not built yet is simply absent.
#pragma once

#if __has_include("win.h")
#include "win.h"  // POSIX-style layer: threads, semaphores, time, getopt
#endif
#if __has_include("bswap.h")
#include "bswap.h"  // byte-order hooks
#endif
#if __has_include("SockTools.h")
#include "SockTools.h"  // socket table, socket calls and framing
#endif
#if __has_include("TamselUtil.h")
#include "TamselUtil.h"  // small utilities
#endif
#if __has_include("TamselRecords.h")
#include "TamselRecords.h"  // records shared between processes and on sockets
#endif
#if __has_include("ShmToolsPOSIX.h")
#include "ShmToolsPOSIX.h"  // named shared segments
#endif
#if __has_include("TamselTables.h")
#include "TamselTables.h"  // value table build and name lookup
#endif
#if __has_include("TamselRings.h")
#include "TamselRings.h"  // ring rules of the tracker
#endif
#if __has_include("Hubrin.h")
#include "Hubrin.h"  // simulation master client calls
#endif
#if __has_include("DataServer.h")
#include "DataServer.h"  // model connection, local data server, data-client calls
#endif
#if __has_include("QRXIF.h")
#include "QRXIF.h"  // QRX message interface: records, framing, rendering
#endif
