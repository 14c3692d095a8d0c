// The library core's umbrella header: programs include this one file.
// Each family of calls keeps its declarations in its own header.
#pragma once

#include "win.h"  // POSIX-style layer: threads, semaphores, time, getopt
#include "bswap.h"  // byte-order hooks
#include "SockTools.h"  // socket table, socket calls and framing
#include "TamselUtil.h"  // small utilities, the relays' ends
#include "TamselRecords.h"  // records shared between processes and on sockets
#include "ShmToolsPOSIX.h"  // named shared segments
#include "TamselTables.h"  // value table build and name lookup
#include "TamselRings.h"  // ring rules of the tracker
#include "Hubrin.h"  // simulation master client calls
#include "DataServer.h"  // model connection, local data server, data-client calls
#include "QRXIF.h"  // QRX message interface: records, framing, rendering
