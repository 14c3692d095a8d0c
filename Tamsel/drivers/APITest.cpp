// APITest: the library's interactive test menu. Works by hand against the
// master and a running model: choose the master, a model and a user, list the
// targets, load and kill models, list a model's names and send it commands.
// It shares the data relay's main-body state and steps. Choices and answers
// come from standard input; its end quits.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Noxel.h"

using tamsel::masterdebugflag;
using namespace orven::noxel;

namespace {

constexpr const char* kPasswordVariable = "ORVEN_MASTER_PASSWORD";
constexpr int kUserSize = 32;
constexpr int kFieldSize = 128;
constexpr int kPasswordSize = 32;

// The main body's state, which every item shares with the next.
RunState session;
bool input_ended = false;
int automode = 0;  // item 13; nothing reads it

// One line of standard input into buf (size bytes), its line end dropped and
// the rest of an over-long line read and dropped; false at end of input.
bool ReadLine(char* buf, int size) {
    buf[0] = '\0';
    if (std::fgets(buf, size, stdin) == nullptr) {
        input_ended = true;
        return false;
    }
    const size_t n = std::strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
        buf[n - 1] = '\0';
    } else {
        for (int c; (c = std::getchar()) != EOF && c != '\n';) {}
    }
    return true;
}

// The first word of a line into word (size bytes, cut to fit); false when
// the line has none.
bool FirstWord(const char* text, char* word, int size) {
    word[0] = '\0';
    while (*text == ' ' || *text == '\t') ++text;
    int n = 0;
    while (text[n] != '\0' && text[n] != ' ' && text[n] != '\t') ++n;
    if (n == 0) return false;
    std::snprintf(word, size, "%.*s", n, text);
    return true;
}

// The integer at the start of a line.
bool LeadingInt(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || v < -2147483647L - 1 || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

// Asks for an answer and takes its first word; false for none.
bool AskWord(const char* prompt, char* word, int size) {
    std::printf("%s", prompt);
    std::fflush(stdout);
    return ReadLine(session.line, sizeof session.line) && FirstWord(session.line, word, size);
}

// The master password: the environment's, else asked for with echo off when
// standard input is a terminal (never read from a script's input). Never
// printed.
bool MasterPassword(char* password, int size) {
    if (const char* set = std::getenv(kPasswordVariable); set != nullptr && set[0] != '\0') {
        std::snprintf(password, size, "%s", set);
        return true;
    }
    termios saved{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::printf("Password: ");
    std::fflush(stdout);
    const bool got = ReadLine(password, size);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::printf("\n");
    return got && password[0] != '\0';
}

void Forget(char* secret, int size) {
    volatile char* p = secret;
    for (int i = 0; i < size; ++i) p[i] = '\0';
}

void NotConnected() { std::printf("Hubrin socket has not been established!\n"); }

}  // namespace

int menu() {
    if (session.curmodel.ShmID == -1) {
        std::strcpy(session.curmodel.Model, "None");
        std::strcpy(session.curmodel.User, "None");
        std::strcpy(session.curmodel.Target, "None");
    }
    // Clearing the screen means something only on a terminal.
    if (tamsel::DEBUG == 0 && isatty(STDOUT_FILENO)) std::printf("\033[H\033[2J");
    std::printf("\n\n     Tamsel Test Options\n\n");
    std::printf("%2d. Quit\n", 0);
    std::printf("%2d. Choose Hubrin (Currently%s: %s port %d)\n", 1,
                session.hbsd == -1 ? " Not Connected" : "", session.hbserver, session.hbport);
    std::printf("%2d. Choose Model (Currently: %d %s %s %s)\n", 2, session.curmodel.ShmID,
                session.curmodel.Model, session.curmodel.User, session.curmodel.Target);
    std::printf("%2d. Show Available Targets\n", 3);
    std::printf("%2d. Choose User (Currently: %s@%s)\n", 4, session.curuser, session.curhost);
    std::printf("%2d. LoadModel\n", 5);
    std::printf("%2d. KillModel\n", 6);
    std::printf("%2d. WaitForChanges (Names file: %s)\n", 7, session.namesfile);
    std::printf("%2d. Show structure sizes\n", 8);
    std::printf("%2d. Show model names for %s\n", 9, session.curmodel.Model);
    std::printf("%2d. Send Command\n", 10);
    std::printf("%2d. DeleteAll SHM\n", 11);
    std::printf("%2d. Set DEBUG(now %d) level(0-6)\n", 12, tamsel::DEBUG.load());
    std::printf("%2d. Set Auto Mode ON\n", 13);
    std::printf("\nSelect from list: ");
    std::fflush(stdout);
    char choice[64];
    if (!ReadLine(choice, sizeof choice)) return 0;
    int n = -1;
    return LeadingInt(choice, n) ? n : -1;
}

void showtargets() {
    if (session.hbsd == -1) return NotConnected();
    TargetTableEntry* list = nullptr;
    int count = 0;
    session.hbsd = GetAvailableTargets(session.hbsd, &list, &count);
    if (session.hbsd == -1) return;
    if (count == 0) {
        std::printf("There are no targets reporting to this Hubrin.\n");
    } else if (masterdebugflag) {
        std::printf("%10s %10s %10s\n", "Target", "MaxModels", "Avail");
        for (int i = 0; i < count; ++i)
            std::printf("%10s %10d %10d\n", list[i].Name, list[i].MaxModels, list[i].Avail);
    }
    std::free(list);
}

void chooseuser() {
    if (session.hbsd == -1) return NotConnected();
    char user[kUserSize];
    if (!AskWord("User: ", user, sizeof user)) return;
    int result = AuthenticateUser(session.hbsd, user, nullptr);
    if (result == 0) {
        char password[kPasswordSize];
        if (!MasterPassword(password, sizeof password)) {
            std::printf("getpass: Error\n");
            return;
        }
        result = AuthenticateUser(session.hbsd, user, password);
        Forget(password, sizeof password);
        if (result != 1) {
            if (result == -1) session.hbsd = -1;
            return;
        }
    }
    if (result == -1) {
        session.hbsd = -1;
        return;
    }
    // Shown only: cut to its field like the login name.
    std::snprintf(session.curhost, sizeof session.curhost, "%.*s",
                  static_cast<int>(sizeof session.curhost) - 1, session.hbserver);
    std::snprintf(session.curuser, sizeof session.curuser, "%s", user);
}

void loadmodel() {
    char directory[kFieldSize], model[kFieldSize], params[kFieldSize];
    if (!AskWord("Directory to run in: ", directory, sizeof directory)) return;
    if (!AskWord("/Path/Model: ", model, sizeof model)) return;
    std::printf("Load parameters: ");
    std::fflush(stdout);
    ReadLine(params, sizeof params);
    ModelTableEntry entry{};
    const int result = LoadModel(session.hbsd, directory, model, params, stdout, &entry);
    std::printf("\nLoadModel returned: %d\n\n", result);
    if (result == 1) {
        std::printf("%10s %10s %10s %10s\n", "ShmID", "Model", "User", "Target");
        std::printf("%10d %10s %10s %10s\n", entry.ShmID, entry.Model, entry.User, entry.Target);
        session.curmodel = entry;
    } else if (result == -1) {
        session.hbsd = -1;
    }
}

void killmodel() {
    int id = session.curmodel.ShmID;
    std::printf("Enter ShmID to kill [%d]: ", id);
    std::fflush(stdout);
    if (ReadLine(session.line, sizeof session.line)) LeadingInt(session.line, id);
    std::printf("%d\n", id);
    const int result = KillModel(session.hbsd, id, stdout);
    std::printf("\nKillModel returned: %d\n", result);
    if (result == 1 && id == session.curmodel.ShmID) session.curmodel.ShmID = -1;
    if (result == -1) session.hbsd = -1;
}

void structsizes() {
    if (!masterdebugflag) return;
    std::printf("Structure Sizes\n");
    std::printf("ChangedDataHdr: %d\n", static_cast<int>(sizeof(ChangedDataHdr)));
    std::printf("ChangedData: %d\n", static_cast<int>(sizeof(ChangedData)));
    std::printf("ShortChangedData: %d\n", static_cast<int>(sizeof(ShortChangedData)));
}

namespace {

// A channel of the chosen model; once more when the library has just removed
// a tracker left by a server that is gone.
int Connect() {
    const int sd =
        ConnectToModel(session.curmodel.ShmID, session.hbserver, session.hbport, &session.conmodel);
    return sd == -2 ? ConnectToModel(session.curmodel.ShmID, session.hbserver, session.hbport,
                                     &session.conmodel)
                    : sd;
}

// The data and command channels of items 9 and 10; false (after the line
// that says which failed, the data channel closed again) when either fails.
// Item 9's lines have three blanks after "Error", item 10's two.
bool OpenChannels(int& dsd, int& csd, const char* gap, bool trace) {
    if (trace && masterdebugflag)
        std::printf("scommand calling ConnectToModel to obtain DataSocket descriptor\n");
    dsd = Connect();
    if (dsd < 0) {
        std::printf("\nError%sConnectToModel for Data socket descriptor returned: %d\n", gap, dsd);
        return false;
    }
    if (trace ? masterdebugflag != 0 : tamsel::DEBUG > 5)
        std::printf("\nData socket descriptor = %d\n", dsd);
    if (trace && masterdebugflag)
        std::printf("scommand calling ConnectToModel to obtain Command socket descriptor\n");
    csd = Connect();
    if (csd < 0) {
        std::printf("\nError%sConnectToModel for Command socket descriptor returned: %d\n", gap,
                    csd);
        tamsel::socket_close(dsd);
        return false;
    }
    if (trace ? masterdebugflag != 0 : tamsel::DEBUG > 5)
        std::printf("\nCommand socket descriptor = %d\n", csd);
    return true;
}

bool ModelChosen() {
    if (session.curmodel.ShmID != -1) return true;
    std::printf("Choose a model first!\n");
    return false;
}

}  // namespace

void listnames() {
    if (!ModelChosen()) return;
    int dsd, csd;
    if (!OpenChannels(dsd, csd, "   ", false)) return;
    char name[sizeof session.conmodel.RealIndexTable];
    std::memcpy(name, session.conmodel.RealIndexTable, sizeof name);
    name[sizeof name - 1] = '\0';
    auto* table = static_cast<const RealIndexTableEntry*>(ShmAttachP(name, 0, 0));
    if (table == nullptr) {
        std::printf("Cannot attach the name table %s\n", session.conmodel.RealIndexTable);
    } else {
        // The segment's file bounds the records that can be read.
        struct stat st {};
        const long in_file = stat(name, &st) == 0 ? st.st_size / sizeof(RealIndexTableEntry) : 0;
        const int count = session.conmodel.RITCount < in_file ? session.conmodel.RITCount
                                                              : static_cast<int>(in_file);
        for (int i = 0; masterdebugflag && i < count; ++i)
            std::printf("%30s %s %d\n", table[i].ModelName, table[i].Continuous ? "C" : "D",
                        table[i].IO);
        ShmDetachP(const_cast<RealIndexTableEntry*>(table));
    }
    tamsel::socket_close(csd);
    tamsel::socket_close(dsd);
}

void sendcommand(int csd, const char* param);

void scommand(const char* param) {
    if (!ModelChosen()) return;
    int dsd, csd;
    if (!OpenChannels(dsd, csd, "  ", true)) return;
    if (masterdebugflag)
        std::printf("scommand calling sendcommand with args,  csd = %d, param = %s\n", csd, param);
    sendcommand(csd, param);
    if (masterdebugflag) std::printf(" scommand closing csd and dsd\n");
    tamsel::socket_close(csd);
    tamsel::socket_close(dsd);
}

namespace {

// A whole word that reads as one complete number.
bool Number(const char* word, double& value) {
    if (word == nullptr) return false;
    char* end = nullptr;
    value = std::strtod(word, &end);
    return end != word && *end == '\0';
}

void Help() {
    std::printf("\nSendCommand options:\n");
    std::printf("  set <name> <double value>\n");
    std::printf("  fail <name> <double value>\n");
    std::printf("  reset fail <name>\n");
    std::printf("  reset all\n");
    std::printf("  stop\n");
    std::printf("  step\n");
    std::printf("  resume <double value>\n");
    std::printf("  cmd <ZEVA cmd>\n\n");
}

struct Parsed {
    int code = 0;  // 0: not a command
    const char* name = nullptr;
    double value = 0.0;
};

// Reads a command line's words (w[0] the command; null past the last word)
// and, for "cmd", the text after "cmd" and one blank.
Parsed Parse(char* const w[5], const char* rest_after_cmd) {
    Parsed p;
    const auto is = [&](int i, const char* word) { return w[i] && std::strcmp(w[i], word) == 0; };
    if (is(0, "set") || is(0, "fail")) {
        if (w[1] && Number(w[2], p.value) && !w[3]) {
            p.code = is(0, "set") ? 16 : 17;
            p.name = w[1];
        }
    } else if (is(0, "reset")) {
        if (is(1, "all") && !w[2]) p.code = 19;
        if (is(1, "fail") && w[2] && !w[3]) {
            p.code = 18;
            p.name = w[2];
        }
    } else if ((is(0, "stop") || is(0, "step")) && !w[1]) {
        p.code = is(0, "stop") ? 32 : 33;
    } else if (is(0, "resume")) {
        if (Number(w[1], p.value) && !w[2]) p.code = 34;
    } else if (is(0, "cmd")) {
        if (rest_after_cmd && *rest_after_cmd) {
            p.code = 153;
            p.name = rest_after_cmd;
        }
    }
    return p;
}

}  // namespace

void sendcommand(int csd, const char* param) {
    static char copy[sizeof session.line];
    std::snprintf(copy, sizeof copy, "%s", param);
    char* w[5] = {};
    char* save = nullptr;
    for (int i = 0; i < 5; ++i) w[i] = strtok_r(i == 0 ? copy : nullptr, " \t", &save);
    if (w[0] == nullptr) {
        std::printf("No command given!\n");
        return;
    }
    if (std::strcmp(w[0], "help") == 0 && w[1] == nullptr) return Help();
    const char* rest = nullptr;
    if (std::strcmp(w[0], "cmd") == 0) {
        const char* at = std::strstr(param, "cmd");
        rest = at[3] == ' ' || at[3] == '\t' ? at + 4 : at + 3;
    }
    const Parsed p = Parse(w, rest);
    if (p.code == 0) {
        std::printf("Invalid command\n");
        return;
    }
    if (masterdebugflag)
        std::printf(
            "Calling SendCommand from sendcommand. CmdNum = %d, ApiName= %s,  ApiValue = "
            "%f,  Cmdport = %d\n",
            p.code, p.name ? p.name : "", p.value, csd);
    const int result = SendCommand(p.code, p.name, p.value, &session.conmodel, csd);
    if (masterdebugflag) std::printf("Back in sendcommand.  SendCommand returned %d\n", result);
}

void change_processor() {}

namespace {

void SetDebug() {
    std::printf("DEBUG level (0-6): ");
    std::fflush(stdout);
    int level = -1;
    if (ReadLine(session.line, sizeof session.line) && LeadingInt(session.line, level) &&
        level >= 0 && level <= 6)
        tamsel::DEBUG = level;
    else
        std::printf("Invalid DEBUG level\n");
}

void SendCommandItem() {
    std::printf("Command: ");
    std::fflush(stdout);
    char command[sizeof session.line];
    if (ReadLine(command, sizeof command)) scommand(command);
}

// Runs one chosen item.
void Run(int choice) {
    switch (choice) {
        case 1: choosehubrin(session); break;
        case 2: choosemodel(session); break;
        case 3: showtargets(); break;
        case 4: chooseuser(); break;
        case 5: loadmodel(); break;
        case 6: killmodel(); break;
        case 7: waitforchanges(session); break;
        case 8: structsizes(); break;
        case 9: listnames(); break;
        case 10: SendCommandItem(); break;
        case 11: RemoveEarlierRunSegments(session); break;
        case 12: SetDebug(); break;
        case 13: automode = 1; break;
        default: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)argv;
    masterdebugflag = argc > 1 ? 1 : 0;
    tamsel::SocketsInit();
    StartMainBody(session);
    for (int choice; (choice = menu()) != 0 && !input_ended;) Run(choice);
    return 0;
}
