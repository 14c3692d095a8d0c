// The control connection through which a test injects faults and looks at
// the model: one command a line, one reply line each ("OK ..." or "ERR ...").
#include <cstdlib>
#include <sstream>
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
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[++i]) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case '0': out.push_back('\0'); break;
            case 't': out.push_back('\t'); break;
            default: out.push_back(s[i]); break;
        }
    }
    return out;
}

bool ToInt(const std::string& s, int& v) {
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || n < -2147483647L - 1 || n > 2147483647L) return false;
    v = static_cast<int>(n);
    return true;
}

bool OnOff(const std::string& s, bool& v) {
    if (s == "on")
        v = true;
    else if (s == "off")
        v = false;
    else
        return false;
    return true;
}

int TableFrom(const std::string& s) {
    static const char* names[kTableCount] = {"models", "names", "dvs", "procs", "targets"};
    for (int i = 0; i < kTableCount; ++i)
        if (s == names[i]) return i;
    return -1;
}

}  // namespace

void Host::serveControl(int fd) {
    std::string line;
    char term = 0;
    while (ReadString(fd, line, 65536, &term)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string reply = control(line) + "\n";
        if (!WriteAll(fd, reply.data(), reply.size())) break;
    }
    close(fd);
}

std::string Host::control(const std::string& line) {
    std::istringstream in(line);
    std::string cmd, a, b;
    in >> cmd;
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::istringstream words(rest);
    words >> a >> b;
    int n = 0;
    bool flag = false;

    std::unique_lock<std::mutex> g(m_);
    if (cmd == "ping") return "OK";
    if (cmd == "greeting") {
        static const std::set<std::string> modes = {"normal", "reject",    "silent", "long",
                                                    "close",  "no-prompt", "split"};
        if (!modes.count(a)) return "ERR unknown greeting " + a;
        faults_.greeting = a;
        return "OK";
    }
    if (cmd == "stall") {
        static const std::set<std::string> answers = {"greeting", "revision", "models",
                                                      "names",    "procs",    "targets"};
        if (a == "off") {
            faults_.stall.clear();
            return "OK";
        }
        if (!answers.count(a)) return "ERR unknown answer " + a;
        if (!ToInt(b, n) || n < 0) return "ERR bad number " + b;
        faults_.stall = a;
        faults_.stall_bytes = n;
        return "OK";
    }
    if (cmd == "pace") {
        static const std::set<std::string> answers = {"revision", "models", "names", "procs",
                                                      "targets"};
        if (a == "off") {
            faults_.pace.clear();
            return "OK";
        }
        if (!answers.count(a)) return "ERR unknown answer " + a;
        std::string c;
        words >> c;
        int bytes = 0;
        if (!ToInt(b, n) || n < 1) return "ERR bad number " + b;
        if (!ToInt(c, bytes) || bytes < 1) return "ERR bad number " + c;
        faults_.pace[a] = {n, bytes};
        return "OK";
    }
    if (cmd == "revision") {
        faults_.revision = rest;
        return "OK";
    }
    if (cmd == "count" || cmd == "truncate") {
        const int t = TableFrom(a);
        if (t < 0) return "ERR unknown table " + a;
        const bool reset = b == (cmd == "count" ? "auto" : "off");
        if (!reset && !ToInt(b, n)) return "ERR bad number " + b;
        if (cmd == "count")
            faults_.count[t] = reset ? std::nullopt : std::optional<int>(n);
        else
            faults_.truncate[t] = reset ? -1 : n;
        return "OK";
    }
    if (cmd == "duplicate-model") {
        if (!OnOff(a, flag)) return "ERR on or off";
        faults_.duplicate_model = flag;
        return "OK";
    }
    if (cmd == "healthy") {
        if (!ToInt(a, n)) return "ERR bad number " + a;
        faults_.healthy = n;
        return "OK";
    }
    if (cmd == "next-block") {
        if (a == "bad-index") {
            if (!ToInt(b, n)) return "ERR bad number " + b;
            faults_.bad_index = n;
        } else if (a != "count-1" && a != "truncate" && a != "truncate-header") {
            return "ERR unknown block fault " + a;
        }
        faults_.next_block = a;
        return "OK";
    }
    if (cmd == "stop-reading") {
        if (!OnOff(a, flag)) return "ERR on or off";
        faults_.stop_reading = flag;
        cv_.notify_all();
        return "OK";
    }
    if (cmd == "hold-sends") {
        if (!OnOff(a, flag)) return "ERR on or off";
        faults_.hold_sends = flag;
        cv_.notify_all();
        return "OK";
    }
    if (cmd == "close-links") {
        auto links = links_;
        g.unlock();
        for (auto& l : links) {
            l->closing = true;
            std::lock_guard<std::mutex> lg(l->m);
            if (!l->dead) shutdown(l->fd, SHUT_RDWR);
        }
        g.lock();
        cv_.notify_all();
        return "OK " + std::to_string(links.size());
    }
    if (cmd == "reply") {
        faults_.reply_once = Unescape(rest);
        return "OK";
    }
    if (cmd == "reply-pace") {
        if (!ToInt(a, n) || n < 0 || n > 60000) return "ERR 0 to 60000 ms";
        faults_.reply_pace_ms = n;
        return "OK";
    }
    if (cmd == "replies") {
        if (a == "none")
            faults_.no_reply = true;
        else if (a == "crlf")
            faults_.no_reply = false, faults_.crlf = true;
        else if (a == "default")
            faults_.no_reply = false, faults_.crlf = false;
        else
            return "ERR default, crlf or none";
        return "OK";
    }
    if (cmd == "text") {
        auto links = links_;
        g.unlock();
        const std::string text = Unescape(rest);
        int sent = 0;
        for (auto& l : links) {
            std::lock_guard<std::mutex> lg(l->m);
            if (!l->dead && l->data && WriteString(l->fd, text)) ++sent;
        }
        return "OK " + std::to_string(sent);
    }
    if (cmd == "set") {
        char* end = nullptr;
        const double v = std::strtod(b.c_str(), &end);
        if (b.empty() || *end != '\0' || !CommandValue(v)) return "ERR bad value " + b;
        if (!model_.set(a, v)) return "ERR no such name " + a;
        kicked_ = true;
        cv_.notify_all();
        return "OK";
    }
    if (cmd == "get") {
        const int i = model_.find(a);
        if (i < 0) return "ERR no such name " + a;
        std::ostringstream o;
        o.precision(17);
        o << "OK " << model_.value(i) << " " << (model_.failed(i) ? 1 : 0);
        return o.str();
    }
    if (cmd == "clock") {
        std::ostringstream o;
        o.precision(17);
        o << "OK " << model_.clock();
        return o.str();
    }
    if (cmd == "links") {
        std::string out = "OK";
        for (auto& l : links_) out += " " + std::to_string(l->number);
        return out;
    }
    return "ERR unknown command " + cmd;
}

}  // namespace orven::modelhost
