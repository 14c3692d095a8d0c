// The control connection through which a test injects faults and looks at
// the model: one command a line, one reply line each ("OK ..." or "ERR ...").
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "Host.h"
#include "Wire.h"

namespace orven::modelhost {

namespace {

// Turns \n, \r, \0, \t and \\ of a control argument into their bytes.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is; the test also
        // keeps the s[++i] below inside the string.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[++i]) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            // The result may contain a zero byte, so its length has to come from size() and not
            // from a C string scan.
            case '0': out.push_back('\0'); break;
            case 't': out.push_back('\t'); break;
            // Covers the doubled backslash, and for an unlisted letter drops the backslash: \q
            // becomes q.
            default: out.push_back(s[i]); break;
        }
    }
    return out;
}

// Accepts a decimal number only if it fills the whole string and fits an int; v keeps its value on
// failure.
bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    // The empty string needs its own test, since strtol would return 0 with end already at the
    // terminator.
    if (s.empty() || *end != '\0' || n < -2147483647L - 1 || n > 2147483647L) return false;
    v = static_cast<int>(n);
    return true;
}

// Accepts exactly the two words and leaves v alone otherwise.
bool OnOff(const std::string& s, bool& v) {
    if (s == "on")
        v = true;
    else if (s == "off")
        v = false;
    else
        return false;
    return true;
}

// Gives the table's number, or -1 for an unknown name. The order of the names has to follow the
// table constants, because callers index the fault arrays with the result and compare it with
// kDvs.
int TableFrom(const std::string& s) {
    static const char* names[kTableCount] = {"models", "names", "dvs", "procs", "targets"};
    for (int i = 0; i < kTableCount; ++i)
        if (s == names[i]) return i;
    return -1;
}

}  // namespace

// Answers the lines of one connection in order until reading or writing fails. It owns fd and
// closes it on the way out.
void Host::serveControl(int fd) {
    std::string line;
    char term = 0;
    while (ReadString(fd, line, 65536, &term)) {
        // Lets a client end its lines with CR LF; what is then empty is skipped without a reply.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string reply = control(line) + "\n";
        if (!WriteAll(fd, reply.data(), reply.size())) break;
    }
    close(fd);
}

// The control commands: each a name and a short handler, called with the
// host's lock held; a handler that writes to links lets it go meanwhile.
struct Host::Control {
    // A command's words after its name: the first three, and the rest of
    // the line after one space (for commands that take free text).
    struct Words {
        // A missing word stays empty, which the handlers then reject as an unknown name or a bad
        // number.
        std::string a, b, c;
        std::string rest;
    };
    using Lock = std::unique_lock<std::mutex>;
    using Handler = std::string (*)(Host&, const Words&, Lock&);
    struct Command {
        std::string_view name;
        Handler handle;
    };
    // Null for an unknown name. Besides the dispatcher, `after` uses it to check the command it
    // stores.
    static const Command* find(std::string_view name);

    static std::string ping(Host&, const Words&, Lock&) { return "OK"; }

    static std::string greeting(Host& h, const Words& w, Lock&) {
        static const std::set<std::string> modes = {"normal", "reject",    "silent", "long",
                                                    "close",  "no-prompt", "split"};
        if (!modes.count(w.a)) return "ERR unknown greeting " + w.a;
        h.faults_.greeting = w.a;
        return "OK";
    }

    // Only one answer can be stalled at a time: a new command replaces the last. Both arguments
    // are checked before anything is stored, so an error leaves the earlier stall in force.
    static std::string stall(Host& h, const Words& w, Lock&) {
        static const std::set<std::string> answers = {"greeting", "revision", "models",
                                                      "names",    "procs",    "targets"};
        if (w.a == "off") {
            h.faults_.stall.clear();
            return "OK";
        }
        if (!answers.count(w.a)) return "ERR unknown answer " + w.a;
        int n = 0;
        if (!ToInt(w.b, n) || n < 0) return "ERR bad number " + w.b;
        h.faults_.stall = w.a;
        h.faults_.stall_bytes = n;
        return "OK";
    }

    // Unlike a stall, paces add up, one entry for each answer: `pace models 20 512` stores {20,
    // 512} for models and leaves the others. `off` removes them all.
    static std::string pace(Host& h, const Words& w, Lock&) {
        static const std::set<std::string> answers = {"revision", "models", "names", "procs",
                                                      "targets"};
        if (w.a == "off") {
            h.faults_.pace.clear();
            return "OK";
        }
        if (!answers.count(w.a)) return "ERR unknown answer " + w.a;
        int ms = 0, bytes = 0;
        if (!ToInt(w.b, ms) || ms < 1) return "ERR bad number " + w.b;
        if (!ToInt(w.c, bytes) || bytes < 1) return "ERR bad number " + w.c;
        h.faults_.pace[w.a] = {ms, bytes};
        return "OK";
    }

    // Takes the rest of the line as it stands, spaces included, with no escapes translated.
    static std::string revision(Host& h, const Words& w, Lock&) {
        h.faults_.revision = w.rest;
        return "OK";
    }

    // A table and a number for `apply`, or no number when the second word
    // is `reset`.
    template <class Apply>
    static std::string tableFault(const Words& w, const char* reset, Apply apply) {
        const int t = TableFrom(w.a);
        if (t < 0) return "ERR unknown table " + w.a;
        int n = 0;
        // For `count models 5` apply gets table 0 and 5; for `count models auto` it gets table 0
        // and no number.
        const bool off = w.b == reset;
        if (!off && !ToInt(w.b, n)) return "ERR bad number " + w.b;
        apply(t, off ? std::nullopt : std::optional<int>(n));
        return "OK";
    }

    static std::string count(Host& h, const Words& w, Lock&) {
        return tableFault(w, "auto", [&](int t, std::optional<int> n) { h.faults_.count[t] = n; });
    }

    // `after TABLE N COMMAND...`: COMMAND once N more answers of TABLE
    // have been sent.
    static std::string after(Host& h, const Words& w, Lock&) {
        const int t = TableFrom(w.a);
        if (t < 0 || t == kDvs) return "ERR unknown table " + w.a;
        int n = 0;
        if (!ToInt(w.b, n) || n < 0) return "ERR bad number " + w.b;
        std::istringstream in(w.rest);
        std::string table, count, command;
        in >> table >> count >> std::ws;
        std::getline(in, command);
        // Checks the stored command's name only. Its arguments are not looked at here, so a bad
        // one still gets OK.
        if (!find(command.substr(0, command.find(' ')))) return "ERR unknown command " + command;
        h.faults_.after = Faults::After{t, n, command};
        return "OK";
    }

    static std::string truncate(Host& h, const Words& w, Lock&) {
        // `off` is stored as -1, so giving -1 as the number has the same effect.
        return tableFault(
            w, "off", [&](int t, std::optional<int> n) { h.faults_.truncate[t] = n.value_or(-1); });
    }

    // An on/off fault; `wake` for one that threads wait on.
    static std::string onOff(Host& h, const std::string& word, bool Faults::*flag, bool wake) {
        bool v = false;
        if (!OnOff(word, v)) return "ERR on or off";
        h.faults_.*flag = v;
        // Waiting threads can see the new flag only once the host's lock is free again, after the
        // handler returns.
        if (wake) h.cv_.notify_all();
        return "OK";
    }

    static std::string duplicateModel(Host& h, const Words& w, Lock&) {
        return onOff(h, w.a, &Faults::duplicate_model, false);
    }

    static std::string stopReading(Host& h, const Words& w, Lock&) {
        return onOff(h, w.a, &Faults::stop_reading, true);
    }

    static std::string holdSends(Host& h, const Words& w, Lock&) {
        return onOff(h, w.a, &Faults::hold_sends, true);
    }

    static std::string healthy(Host& h, const Words& w, Lock&) {
        int n = 0;
        if (!ToInt(w.a, n)) return "ERR bad number " + w.a;
        h.faults_.healthy = n;
        return "OK";
    }

    static std::string nextBlock(Host& h, const Words& w, Lock&) {
        // Only this fault takes a number. A bad one returns before next_block is set, so a fault
        // chosen earlier stays.
        if (w.a == "bad-index") {
            int n = 0;
            if (!ToInt(w.b, n)) return "ERR bad number " + w.b;
            h.faults_.bad_index = n;
        } else if (w.a != "count-1" && w.a != "truncate" && w.a != "truncate-header") {
            return "ERR unknown block fault " + w.a;
        }
        h.faults_.next_block = w.a;
        return "OK";
    }

    static std::string closeLinks(Host& h, const Words&, Lock& g) {
        // Works on a copy, because the host's list may change while the lock is released.
        auto links = h.links_;
        g.unlock();
        for (auto& l : links) {
            // Set before waiting for the link's own lock, which a `text` command may hold for as
            // long as its write blocks.
            l->closing = true;
            std::lock_guard<std::mutex> lg(l->m);
            // shutdown ends traffic both ways but leaves the descriptor open; dead is tested under
            // the link's lock.
            if (!l->dead) shutdown(l->fd, SHUT_RDWR);
        }
        // The lock is taken again before the waiting threads are woken.
        g.lock();
        h.cv_.notify_all();
        // Counts every link in the copy, including those already dead.
        return "OK " + std::to_string(links.size());
    }

    static std::string reply(Host& h, const Words& w, Lock&) {
        h.faults_.reply_once = Unescape(w.rest);
        return "OK";
    }

    static std::string replyPace(Host& h, const Words& w, Lock&) {
        int n = 0;
        if (!ToInt(w.a, n) || n < 0 || n > 60000) return "ERR 0 to 60000 ms";
        h.faults_.reply_pace_ms = n;
        return "OK";
    }

    // `none` leaves the line ending setting alone, while `crlf` and `default` both turn replies
    // back on.
    static std::string replies(Host& h, const Words& w, Lock&) {
        if (w.a == "none")
            h.faults_.no_reply = true;
        else if (w.a == "crlf")
            h.faults_.no_reply = false, h.faults_.crlf = true;
        else if (w.a == "default")
            h.faults_.no_reply = false, h.faults_.crlf = false;
        else
            return "ERR default, crlf or none";
        return "OK";
    }

    static std::string text(Host& h, const Words& w, Lock& g) {
        auto links = h.links_;
        // A write to a peer that does not read can block, and with the host's lock held that would
        // stop everything else that needs it. The lock is not taken again, since nothing below
        // touches the host.
        g.unlock();
        const std::string text = Unescape(w.rest);
        int sent = 0;
        for (auto& l : links) {
            std::lock_guard<std::mutex> lg(l->m);
            // The count covers only live links with data set whose write succeeded, so it can be
            // lower than the number of links.
            if (!l->dead && l->data && WriteString(l->fd, text)) ++sent;
        }
        return "OK " + std::to_string(sent);
    }

    static std::string set(Host& h, const Words& w, Lock&) {
        char* end = nullptr;
        const double v = std::strtod(w.b.c_str(), &end);
        if (w.b.empty() || *end != '\0' || !CommandValue(v)) return "ERR bad value " + w.b;
        if (!h.model_.set(w.a, v)) return "ERR no such name " + w.a;
        // Set under the host's lock before the wake-up, so that a thread waiting on the condition
        // finds it when it looks.
        h.kicked_ = true;
        h.cv_.notify_all();
        return "OK";
    }

    static std::string get(Host& h, const Words& w, Lock&) {
        const int i = h.model_.find(w.a);
        if (i < 0) return "ERR no such name " + w.a;
        std::ostringstream o;
        // Seventeen significant digits are enough to read a double back exactly.
        o.precision(17);
        o << "OK " << h.model_.value(i) << " " << (h.model_.failed(i) ? 1 : 0);
        return o.str();
    }

    static std::string clock(Host& h, const Words&, Lock&) {
        std::ostringstream o;
        o.precision(17);
        o << "OK " << h.model_.clock();
        return o.str();
    }

    // With no links the reply is a bare OK; links numbered 1 and 3 give `OK 1 3`.
    static std::string links(Host& h, const Words&, Lock&) {
        std::string out = "OK";
        for (auto& l : h.links_) out += " " + std::to_string(l->number);
        return out;
    }
};

// A handler can be reached, directly or through `after`, only if it is listed in this table.
const Host::Control::Command* Host::Control::find(std::string_view name) {
    static const Command commands[] = {
        {"ping", ping},
        {"greeting", greeting},
        {"stall", stall},
        {"pace", pace},
        {"revision", revision},
        {"count", count},
        {"truncate", truncate},
        {"after", after},
        {"duplicate-model", duplicateModel},
        {"healthy", healthy},
        {"next-block", nextBlock},
        {"stop-reading", stopReading},
        {"hold-sends", holdSends},
        {"close-links", closeLinks},
        {"reply", reply},
        {"reply-pace", replyPace},
        {"replies", replies},
        {"text", text},
        {"set", set},
        {"get", get},
        {"clock", clock},
        {"links", links},
    };
    for (const Command& c : commands)
        if (c.name == name) return &c;
    return nullptr;
}

std::string Host::control(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    Control::Words w;
    std::getline(in, w.rest);
    // Removes just the one separating space, so free text may itself begin with spaces.
    if (!w.rest.empty() && w.rest[0] == ' ') w.rest.erase(0, 1);
    // Splits a copy, which leaves rest whole: `set x 1.5` gives a = x, b = 1.5, an empty c and
    // rest `x 1.5`.
    std::istringstream words(w.rest);
    words >> w.a >> w.b >> w.c;

    const Control::Command* c = Control::find(cmd);
    if (!c) return "ERR unknown command " + cmd;
    Control::Lock g(m_);
    // The handler may return with the lock released or held; the lock object's destructor copes
    // with both.
    return c->handle(*this, w, g);
}

}  // namespace orven::modelhost
