// QRXIFTest's options and its two QRX roles: the sender, a QRX server that
// streams change reports and answers value commands, and the receiver, a QRX
// client that sends the ten value commands pass after pass.
#include "QRXIFTest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qrxiftest {

char server[128];
int port = 0;
double testi = 10.0;

namespace {

constexpr const char* kHello = "Hello world!";
constexpr int kMaxBlock = QRXIF_MAX_ENTRIES;

// The role's working storage for the whole run.
QRXIF_Msg msg;
char msgstr[QRXIF_MSG_TEXT_SIZE];
char typestr[QRXIF_NAME_SIZE];

[[noreturn]] void Fail() {
    std::fflush(stdout);
    std::exit(-1);
}

// A block length: 1, 2, ..., 500, then 1 again.
int Advance(int& length) {
    const int used = length;
    length = length >= kMaxBlock ? 1 : length + 1;
    return used;
}

// ---------------------------------------------------------------------------
// Sender

QRXIF_RETURN_CODE client_setup(int con_sd, const char* id, const char* host, const char* ip,
                               const char* user) {
    std::printf("client_setup: sd %d (%s) is %s from %s (%s)\n", con_sd, id, user, host, ip);
    return QRXIF_SUCCESS;
}

QRXIF_Change_List changes;
int change_block_length = 1;

void SendChangeBlock(int client, double& clock) {
    msg.header.type = QRXIF_CHANGE_BLOCK;
    msg.body.change_block.model_clock = clock;
    const int n = Advance(change_block_length);
    changes.count = n;
    for (int i = 0; i < n; ++i) {
        changes.change[i].fdid = i;
        // The flags word is the first four bytes of the clock, as sent.
        changes.change[i].faddr = reinterpret_cast<QRXIF_Value_Flags*>(&clock);
        changes.change[i].addr = reinterpret_cast<QRXIF_Value*>(&clock);
    }
    // A block refused at the count limit is skipped.
    if (SendThruQRXIF(client, &msg, &changes) == QRXIF_ERROR) Fail();
}

void SendChangeText(int client, double clock) {
    msg.header.type = QRXIF_CHANGE_TEXT;
    msg.body.change_text.model_clock = clock;
    msg.body.change_text.fdid = 16;
    std::snprintf(msg.body.change_text.value, sizeof msg.body.change_text.value, "%s", kHello);
    if (SendThruQRXIF(client, &msg, nullptr) == QRXIF_ERROR) Fail();
}

// At most one incoming message a cycle; value commands get a performed
// response.
void AnswerOne(int client) {
    const int ready = WaitOnSocket(client, 0);
    if (ready < 0) Fail();
    if (ready == 0) return;
    const QRXIF_RETURN_CODE got = RecvFromQRXIF(client, &msg);
    if (got == QRXIF_ERROR) Fail();
    if (got != QRXIF_SUCCESS) return;
    std::printf("\nReceived: %s", DecodeQRXIFMessage(&msg, msgstr));
    if (msg.header.type >= QRXIF_APPLY && msg.header.type <= QRXIF_DEREGISTER) {
        msg.header.type = QRXIF_RSP;
        msg.body.rsp.error = QRX_COMMAND_PERFORMED;
        std::printf("\nSending: %s", DecodeQRXIFMessage(&msg, msgstr));
        if (SendThruQRXIF(client, &msg, nullptr) == QRXIF_ERROR) Fail();
    } else {
        std::printf("Unexpected message received: %s\n", QRXIF_Msg_Type(msg.header.type, typestr));
    }
}

int Sender() {
    const int listener = OpenServerConnection(1, &port);
    if (listener < 0) {
        std::fprintf(stderr, "Sender: Cannot listen on port %d\n", port);
        Fail();
    }
    std::printf("Sender: Waiting for a client on fd %d (%s: %d) ...\n", listener, server, port);
    std::fflush(stdout);
    const int client = AcceptQRXClient(listener, client_setup);
    if (client == -1) {
        std::printf("Sender: AcceptQRXClient: Failed\n");
        Fail();
    }
    std::printf("Sender: Client OK on fd %d\n", client);

    for (double clock = 0.0; clock < testi; clock += 0.05) {
        SendChangeBlock(client, clock);
        SendChangeText(client, clock);
        AnswerOne(client);
        std::fflush(stdout);
        nsec_sleep(50000000);
    }
    SleepSeconds(1);
    return 0;
}

// ---------------------------------------------------------------------------
// Receiver

// The callback's own storage: it runs on the library's receiver thread.
QRXIF_Msg received;
char receivedstr[QRXIF_MSG_TEXT_SIZE];

void processing_function(QRXIF_MSG_TYPE type, QRXIF_Msg_Body* body) {
    // The header shows the type only: the callback is not told the rest.
    std::memset(&received.header, 0, sizeof received.header);
    received.header.type = type;
    std::memcpy(&received.body, body, sizeof received.body);
    if (type != QRXIF_CHANGE_BLOCK && type != QRXIF_CHANGE_TEXT)
        std::printf("Unexpected msg type:\n");
    std::printf("%s\n", DecodeQRXIFMessage(&received, receivedstr));
    std::fflush(stdout);
}

int register_block_length = 1;

// One command of a pass; value commands 1-8 end the process only when the
// connection is gone, the register pair on any failure.
void Command(int32_t type, bool any_failure_ends) {
    msg.header.type = static_cast<QRXIF_MSG_TYPE>(type);
    const QRXIF_RETURN_CODE result = SendCommandToQRX(&msg, nullptr, stdout);
    if (result == QRXIF_ERROR || (any_failure_ends && result != QRXIF_SUCCESS)) Fail();
}

void ValueCommands(int& counter) {
    QRXIF_Apply& apply = msg.body.apply;
    for (int32_t fail : {0, QRXIF_FAIL_APPLY - QRXIF_APPLY}) {
        apply.fdid = counter++;
        apply.value.a = apply.fdid;
        Command(QRXIF_APPLY + fail, false);
        apply.fdid = counter++;
        apply.value.d.val = static_cast<uint64_t>(apply.fdid) & 1u;
        Command(QRXIF_SET + fail, false);
        apply.fdid = counter++;
        apply.value.dp = 0xFEDCBA9876543210ull;
        Command(QRXIF_ISSUE + fail, false);
    }
    msg.body.issue_text.fdid = counter++;
    std::snprintf(msg.body.issue_text.value, sizeof msg.body.issue_text.value, "%s", kHello);
    Command(QRXIF_ISSUE_TEXT, false);
    msg.body.reset.fdid = counter++;
    Command(QRXIF_RESET, false);
}

void RegisterCommands() {
    QRXIF_Register_Block& block = msg.body.register_block;
    block.count = Advance(register_block_length);
    for (int i = 0; i < block.count; ++i) block.fdid[i] = i;
    Command(QRXIF_REGISTER, true);
    Command(QRXIF_DEREGISTER, true);
}

int Receiver() {
    ModelTableEntry entry{};
    // A cut name would reach another host: refuse one the entry cannot hold.
    const size_t n = std::strlen(server);
    if (n >= sizeof entry.TargetIP) {
        std::fprintf(stderr, "Receiver: Server name too long: %s\n", server);
        Fail();
    }
    std::memcpy(entry.Target, server, n);
    std::memcpy(entry.TargetIP, server, n);
    entry.QRXPort = port;
    if (ConnectToQRX(&entry, processing_function) != QRXIF_SUCCESS) Fail();
    std::printf("Connected to server (%s:%d) on fd %d\n", server, port, QRX_sd);

    int counter = 0;
    while (QRX_sd >= 0) {
        ValueCommands(counter);
        RegisterCommands();
        nsec_sleep(500000000);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Options

enum class Role { Sender, Receiver, Emulator };

// The value of the option just reported, or the usage and status -1 when it
// has none (the library's getopt would leave an earlier value in place).
const char* Value(const char* pname) {
    if (tamsel::optarg == nullptr) {
        usage(pname);
        Fail();
    }
    return tamsel::optarg;
}

}  // namespace

void usage(const char* pname) {
    std::printf("Usage: %s [-m] [-r] [-s server] [-p port] [-t testi]\n", pname);
    std::printf("\t-m            Start as Hubrin process at port[49000]\n");
    std::printf("\t-r            Start as a receiver process\n");
    std::printf("\t-s            Have receiver connect to server [default: %s]\n", server);
    std::printf("\t-p            Specify TCP port [default: 0 (system assigns)]\n");
    std::printf("\t-t            Run for testi seconds [default: %g]\n", testi);
    std::printf("\t-h            This usage message\n");
    std::printf("\n");
}

int main_t1(int argc, char** argv) {
    tamsel::DEBUG = 6;
    if (gethostname(server, sizeof server) != 0) server[0] = '\0';
    server[sizeof server - 1] = '\0';
    const char* pname = argc > 0 ? argv[0] : "QRXIFTest";

    Role role = Role::Sender;
    for (;;) {
        tamsel::optarg = nullptr;
        const int c = tamsel::getopt(argc, argv, "mrs:p:t:h");
        if (c == -1) break;
        switch (c) {
            case 'm': role = Role::Emulator; break;
            case 'r': role = Role::Receiver; break;
            case 's': std::snprintf(server, sizeof server, "%s", Value(pname)); break;
            case 'p': port = std::atoi(Value(pname)); break;
            case 't': testi = std::atof(Value(pname)); break;
            case 'h': usage(pname); Fail();
            default: break;
        }
    }
    switch (role) {
        case Role::Emulator: master(port);
        case Role::Receiver: return Receiver();
        case Role::Sender: break;
    }
    return Sender();
}

}  // namespace qrxiftest

int main(int argc, char** argv) {
    if (tamsel::SocketsInit() != 0) return 255;
    return qrxiftest::main_t1(argc, argv);
}
