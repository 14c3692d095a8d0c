// The simulation master's side: greeting, list answers, text answers.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <sys/socket.h>

#include "Host.h"
#include "Wire.h"

namespace orven::modelhost {

namespace {

constexpr std::size_t kMaxCommand = 10240;

// A text answer line: its text, a line feed and a zero byte.
bool Line(int fd, const std::string& text) {
    std::string s = text + "\n";
    // The length takes in the zero byte that c_str() ends with, so "abc" goes out as five bytes.
    return WriteAll(fd, s.c_str(), s.size() + 1);
}

bool Prompt(int fd) { return WriteString(fd, "sim> "); }

// One answer on its way out: all at once, or in pieces of `pace.bytes`,
// `pace.ms` apart.
class Answer {
  public:
    Answer(int fd, Faults::Pace pace) : fd_(fd), pace_(pace), room_(pace.bytes) {}

    // The room left carries over from one write to the next, so pieces ignore the borders of
    // fields: with 6 bytes a piece, a 4-byte count and the first 2 bytes of the record after it go
    // out together. The sleep comes only when more bytes are waiting, so none follows the last
    // piece. A paced answer needs a piece size above 0, or n would never shrink.
    bool write(const void* data, std::size_t n) {
        if (pace_.ms <= 0) return WriteAll(fd_, data, n);
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            if (room_ == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pace_.ms));
                room_ = static_cast<std::size_t>(pace_.bytes);
            }
            const std::size_t k = std::min(n, room_);
            if (!WriteAll(fd_, p, k)) return false;
            p += k;
            n -= k;
            room_ -= k;
        }
        return true;
    }

  private:
    int fd_;
    Faults::Pace pace_;
    std::size_t room_;  // bytes left in the current piece
};

// Integers go out as their four raw bytes in this machine's byte order.
bool Int(Answer& out, int32_t v) { return out.write(&v, sizeof v); }

bool Int(int fd, int32_t v) { return WriteAll(fd, &v, sizeof v); }

// Sends `count` records (repeating the list, zero records when it is empty);
// with `truncate` >= 0 only that many, and false so that the connection ends.
template <class R>
bool Records(Answer& out, const std::vector<R>& recs, int count, int truncate) {
    int n = count;
    if (truncate >= 0 && truncate < n) n = truncate;
    for (int i = 0; i < n; ++i) {
        R r{};
        // Wrapping round lets a falsified count exceed the list: three records with a count of 5
        // go out as 0, 1, 2, 0, 1. A count of -1 sends none.
        if (!recs.empty()) r = recs[static_cast<std::size_t>(i) % recs.size()];
        if (!out.write(&r, sizeof r)) return false;
    }
    // With count 5 and truncate 2, two records follow a count that promised five, and the false
    // ends serveMaster's loop. A truncate at or above the count changes nothing and gives true.
    return !(truncate >= 0 && truncate < count);
}

std::string Int32Bytes(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The first bytes (at least `limit`, when there are so many) that Records
// would send.
template <class R>
std::string RecordBytes(const std::vector<R>& recs, int count, int limit) {
    std::string out;
    // Stopping at the limit keeps a huge falsified count from building records that the stall
    // would cut off anyway.
    for (int i = 0; i < count && static_cast<int>(out.size()) < limit; ++i) {
        R r{};
        if (!recs.empty()) r = recs[static_cast<std::size_t>(i) % recs.size()];
        out.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return out;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

}  // namespace

int Host::stallAt(const std::string& answer) {
    std::lock_guard<std::mutex> g(m_);
    // No stall is -1 and not 0, because a stall after 0 bytes is a case of its own: nothing is
    // sent and the connection stays open.
    return faults_.stall == answer ? faults_.stall_bytes : -1;
}

void Host::beforeAnswer(Table table) {
    std::string due;
    {
        std::lock_guard<std::mutex> g(m_);
        if (!faults_.after || faults_.after->table != table) return;
        // With left at 2, the first two answers pass and bring it to 0; the third finds 0 and runs
        // the command. The reset below makes it run only once.
        if (faults_.after->left-- > 0) return;
        due = std::move(faults_.after->command);
        faults_.after.reset();
    }
    // Runs after the lock is released: m_ is not recursive, so a command that locks it would
    // otherwise deadlock.
    control(due);
}

// Gives a copy, so a pace that a test changes while an answer is going out applies from the next
// answer on.
Faults::Pace Host::paceOf(const std::string& answer) {
    std::lock_guard<std::mutex> g(m_);
    auto it = faults_.pace.find(answer);
    return it == faults_.pace.end() ? Faults::Pace{} : it->second;
}

// Sends the first n bytes of the answer, then reads and drops whatever the
// peer sends until it closes: false, the connection done.
bool Host::hold(int fd, const std::string& answer, const std::string& bytes, int n) {
    log.write("STALL " + answer + " " + std::to_string(n));
    // n may be larger than the answer; then the whole answer goes out before the connection is
    // held. Callers come here only with n at 0 or above.
    WriteAll(fd, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(n)));
    std::string drop;
    while (ReadString(fd, drop, kMaxCommand)) {}
    return false;
}

void Host::serveMaster(int fd) {
    std::string greeting;
    // This function owns the descriptor and closes it on each way out; a peer that sends no
    // greeting gets no answer.
    if (!ReadString(fd, greeting, 1024)) {
        close(fd);
        return;
    }
    log.write("GREETING " + greeting);
    if (const int n = stallAt("greeting"); n >= 0) {
        // The length is given because the text has a zero byte inside, which would end a plain C
        // string: 1, 0, the five characters of the prompt and a closing 0 make 8.
        hold(fd, "greeting", std::string("\x01\0sim> \0", 8), n);
        close(fd);
        return;
    }
    std::string mode;
    {
        // Copied out so that m_ is not held during the socket calls below, which can block for as
        // long as the peer likes.
        std::lock_guard<std::mutex> g(m_);
        mode = faults_.greeting;
    }
    bool serve = true;
    if (mode == "reject") {
        // The refusal has a zero byte where the other answers begin with 1.
        WriteAll(fd, "\0\n", 2);
        serve = false;
    } else if (mode == "silent") {
        serve = false;
        std::string drop;
        while (ReadString(fd, drop, kMaxCommand)) {}
    } else if (mode == "long") {
        // One byte longer than the normal answer: two bytes of 1 and the literal's own zero byte.
        WriteAll(fd, "\x01\x01", 3);
        serve = Prompt(fd);
    } else if (mode == "close") {
        WriteAll(fd, "\x01", 2);
        serve = false;
    } else if (mode == "no-prompt") {
        WriteAll(fd, "\x01", 2);
        serve = false;
        std::string drop;
        while (ReadString(fd, drop, kMaxCommand)) {}
    } else if (mode == "split") {
        // The prompt in two pieces, so that the client must look again.
        serve = WriteAll(fd, "\x01", 2) && WriteAll(fd, "si", 2);
        // Only the second piece carries the prompt's zero byte, so the prompt stays incomplete
        // during this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        serve = serve && WriteAll(fd, "m> ", 4);
    } else {
        serve = WriteAll(fd, "\x01", 2) && Prompt(fd);
    }
    std::string cmd;
    while (serve && ReadString(fd, cmd, kMaxCommand)) serve = masterCommand(fd, cmd);
    // shutdown ends both directions even if another descriptor refers to the same socket; close
    // then gives up this one.
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

// True keeps the connection open for the next command. Text answers end with a prompt, but the
// revision and table answers do not, so a client must not wait for one there. load, kill and user
// get the whole command text and split it themselves.
bool Host::masterCommand(int fd, const std::string& cmd) {
    const auto w = Words(cmd);
    // A blank command has an empty verb and ends at the unknown command answer.
    const std::string verb = w.empty() ? "" : w[0];
    // The password, if any, stays out of the log.
    // The table commands log themselves once their model id has come; a
    // password stays out of the log.
    if (verb != "GetNameTable" && verb != "GetProcedureTable")
        log.write("HUBRIN " +
                  (verb == "user" && w.size() > 2 ? "user " + w[1] + " PASSWORD" : cmd));
    if (verb == "APIRevCheck") {
        std::string revision;
        {
            std::lock_guard<std::mutex> g(m_);
            revision = faults_.revision;
        }
        if (const int n = stallAt("revision"); n >= 0)
            return hold(fd, "revision", revision + '\0', n);
        Answer out(fd, paceOf("revision"));
        return out.write(revision.c_str(), revision.size() + 1);
    }
    if (verb == "GetModelTable") {
        // A command without an id keeps -1, which lists all models; "GetModelTable 3" lists only
        // the entry with ShmID 3.
        int id = -1;
        if (w.size() > 1) id = std::atoi(w[1].c_str());
        return sendModelTable(fd, id);
    }
    if (verb == "GetNameTable") return sendNameTable(fd);
    if (verb == "GetProcedureTable") return sendProcedureTable(fd);
    if (verb == "GetTargetTable") return sendTargetTable(fd);
    if (verb == "load") return load(fd, cmd);
    if (verb == "kill") return kill(fd, cmd);
    if (verb == "user") return user(fd, cmd);
    return Line(fd, "Unknown command: " + verb) && Prompt(fd);
}

bool Host::sendModelTable(int fd, int id) {
    // Comes before the lists are read, so that this answer already shows what the held back
    // command did, and before m_ is taken.
    beforeAnswer(kModels);
    std::vector<WireModelEntry> list;
    int count, truncate;
    {
        std::lock_guard<std::mutex> g(m_);
        // Each entry is a copy: clock and health are filled in for this answer, and models_ stays
        // as it was.
        for (auto e : models_) {
            if (id >= 0 && e.ShmID != id) continue;
            e.Clock = model_.clock();
            e.Healthy = faults_.healthy;
            list.push_back(e);
            if (faults_.duplicate_model) list.push_back(e);
        }
        // Taken after the duplicates are added, so the count fits the list unless a test falsifies
        // it: two models with duplicate_model give 4.
        count = faults_.count[kModels].value_or(static_cast<int>(list.size()));
        truncate = faults_.truncate[kModels];
    }
    // A stall goes before pace and truncation: neither is looked at once the answer is held.
    if (const int n = stallAt("models"); n >= 0)
        return hold(fd, "models", Int32Bytes(count) + RecordBytes(list, count, n), n);
    Answer out(fd, paceOf("models"));
    if (!Int(out, count)) return false;
    return Records(out, list, count, truncate);
}

bool Host::sendNameTable(int fd) {
    int32_t id = -1;
    // The id follows the command as four raw bytes, not as text. It has to be read here, or its
    // bytes would be taken for the next command.
    if (!ReadExact(fd, &id, sizeof id)) return false;
    log.write("HUBRIN GetNameTable " + std::to_string(id));
    beforeAnswer(kNames);
    std::vector<WireNameEntry> names;
    // An id that no entry has leaves both counts at -1: the client gets -1 twice and no records,
    // and the connection goes on.
    int count = -1, dvs = -1, truncate;
    {
        std::lock_guard<std::mutex> g(m_);
        for (auto& e : models_)
            if (e.ShmID == id) {
                // All entries share the one model, so each valid id gives the same names.
                names = model_.nameTable();
                count = static_cast<int>(names.size());
                dvs = model_.count();
            }
        count = faults_.count[kNames].value_or(count);
        // Replaced apart from the name count, so a test can make the two disagree.
        dvs = faults_.count[kDvs].value_or(dvs);
        truncate = faults_.truncate[kNames];
    }
    if (const int n = stallAt("names"); n >= 0)
        return hold(fd, "names", Int32Bytes(count) + Int32Bytes(dvs) + RecordBytes(names, count, n),
                    n);
    Answer out(fd, paceOf("names"));
    if (!Int(out, count) || !Int(out, dvs)) return false;
    return Records(out, names, count, truncate);
}

bool Host::sendProcedureTable(int fd) {
    int32_t id = -1;
    if (!ReadExact(fd, &id, sizeof id)) return false;
    log.write("HUBRIN GetProcedureTable " + std::to_string(id));
    beforeAnswer(kProcs);
    std::vector<WireProcEntry> procs;
    // As in the name table, an unknown id is answered with a count of -1, but here no second count
    // follows.
    int count = -1, truncate;
    {
        std::lock_guard<std::mutex> g(m_);
        for (auto& e : models_)
            if (e.ShmID == id) {
                procs = procs_;
                count = static_cast<int>(procs.size());
            }
        count = faults_.count[kProcs].value_or(count);
        truncate = faults_.truncate[kProcs];
    }
    if (const int n = stallAt("procs"); n >= 0)
        return hold(fd, "procs", Int32Bytes(count) + RecordBytes(procs, count, n), n);
    Answer out(fd, paceOf("procs"));
    if (!Int(out, count)) return false;
    return Records(out, procs, count, truncate);
}

bool Host::sendTargetTable(int fd) {
    beforeAnswer(kTargets);
    std::vector<WireTargetEntry> targets;
    int count, truncate;
    {
        std::lock_guard<std::mutex> g(m_);
        // Copied under the lock, because load and kill on another connection may change Avail
        // while this answer is being sent.
        targets = targets_;
        count = faults_.count[kTargets].value_or(static_cast<int>(targets.size()));
        truncate = faults_.truncate[kTargets];
    }
    if (const int n = stallAt("targets"); n >= 0)
        return hold(fd, "targets", Int32Bytes(count) + RecordBytes(targets, count, n), n);
    Answer out(fd, paceOf("targets"));
    if (!Int(out, count)) return false;
    return Records(out, targets, count, truncate);
}

bool Host::load(int fd, const std::string& cmd) {
    const auto w = Words(cmd);
    // The directory is only echoed in the answer, and words after the model name are accepted
    // without being used.
    if (w.size() < 3) return Line(fd, "load: usage: load DIRECTORY MODEL PARAMETERS") && Prompt(fd);
    const std::string& dir = w[1];
    const std::string& name = w[2];
    WireModelEntry entry{};
    {
        std::lock_guard<std::mutex> g(m_);
        bool running = false;
        int next = config_.first_shmid;
        for (auto& e : models_) {
            running = running || name == e.Model;
            // The new id is one above the highest in use and at least first_shmid: with 1, 2 and 4
            // running it is 5, and the gap at 3 stays.
            next = std::max(next, e.ShmID + 1);
        }
        if (running || name.size() > 63) {
            // Carries the refusal out of the locked block, so that the answer is written without
            // holding m_.
            entry.ShmID = -1;
        } else {
            entry = entryFor(name, next);
            entry.Clock = model_.clock();
            models_.push_back(entry);
            if (!targets_.empty()) targets_[0].Avail -= 1;
        }
    }
    // Goes out for a refused load too; the failure line then follows it.
    if (!Line(fd, "Loading " + name + " from " + dir)) return false;
    if (entry.ShmID < 0)
        return Line(fd, "load failed: " + name + " is already running") && Prompt(fd);
    // Text and raw data are mixed here: a line, the integer 1, one whole entry, another line and
    // the prompt. A client finds each part by its place in the stream, so order and sizes must
    // stay. The chain stops at the first write that fails.
    return Line(fd, name + " load complete.") && Int(fd, 1) && WriteAll(fd, &entry, sizeof entry) &&
           Line(fd, name + " running as ShmID " + std::to_string(entry.ShmID)) && Prompt(fd);
}

bool Host::kill(int fd, const std::string& cmd) {
    const auto w = Words(cmd);
    const int id = w.size() > 1 ? std::atoi(w[1].c_str()) : -1;
    std::string name;
    {
        std::lock_guard<std::mutex> g(m_);
        for (auto it = models_.begin(); it != models_.end(); ++it)
            if (it->ShmID == id && w.size() == 2) {
                // The name is copied before erase destroys the entry, as the answer below still
                // needs it.
                name = it->Model;
                models_.erase(it);
                if (!targets_.empty()) targets_[0].Avail += 1;
                // erase makes the iterator invalid, so the loop must not go on to ++it.
                break;
            }
    }
    // An empty name shows that nothing was erased: the id was missing or unknown, or more words
    // followed it.
    if (name.empty())
        return Line(fd, "kill: no model with ShmID " + (w.size() > 1 ? w[1] : "")) && Prompt(fd);
    return Line(fd, name + " (ShmID " + std::to_string(id) + ") killed from EMULATOR") &&
           Prompt(fd);
}

bool Host::user(int fd, const std::string& cmd) {
    // "user NAME " with the password, if any, after the second blank.
    std::string rest = cmd.substr(4);
    // Split by hand and not with Words, so that a password may contain blanks: "user trainer one
    // two" gives the name trainer and the password "one two".
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    const auto blank = rest.find(' ');
    const std::string name = rest.substr(0, blank);
    // A blank with nothing after it counts as no password, so "user trainer " still leads to the
    // question below.
    const bool has_password = blank != std::string::npos && blank + 1 < rest.size();
    std::string password = has_password ? rest.substr(blank + 1) : "";
    std::optional<std::string> wanted;  // the user's password, when one is set
    bool known;
    {
        std::lock_guard<std::mutex> g(m_);
        auto it = config_.users.find(name);
        // With no users configured every name is known. A user listed with an empty password is
        // known as well; wanted then stays unset and whatever password was sent is ignored.
        known = config_.users.empty() || it != config_.users.end();
        if (it != config_.users.end() && !it->second.empty()) wanted = it->second;
    }
    if (name.empty() || !known) return Line(fd, "Unknown user " + name) && Prompt(fd);
    if (wanted && !has_password) {
        // The next string on the connection is read here as the password and never reaches
        // masterCommand.
        if (!WriteString(fd, "Password: ")) return false;
        if (!ReadString(fd, password, 1024)) return false;
        log.write("HUBRIN password");
        // A client may answer with the whole user command again, the
        // password after the name (the library's AuthenticateUser does).
        const std::string again = "user " + name + " ";
        // For trainer, "user trainer abc" becomes "abc", while a plain "abc" does not match and
        // stays whole.
        if (password.compare(0, again.size(), again) == 0) password.erase(0, again.size());
    }
    // A wrong password does not end the connection: the prompt follows and the client may try
    // again.
    if (wanted && password != *wanted)
        return Line(fd, "Authentication failed for " + name) && Prompt(fd);
    return Line(fd, "User " + name + " authenticated as " + name) && Prompt(fd);
}

}  // namespace orven::modelhost
