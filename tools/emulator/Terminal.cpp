// The model terminal's side: registrations, change blocks, model commands.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Host.h"
#include "Wire.h"

namespace orven::modelhost {

namespace {

constexpr std::size_t kMaxText = 4096;
constexpr int kMaxBlock = 1 << 20;  // indexes in one registration block

}  // namespace

void Host::serveTerminal(int fd) {
    auto link = std::make_shared<Link>();
    link->fd = fd;
    {
        std::lock_guard<std::mutex> g(m_);
        link->number = ++next_link_;
        links_.push_back(link);
    }
    // A peer that stops reading must not stall the cadence for ever.
    SetSendTimeout(fd, 2000);
    log.write("LINK " + std::to_string(link->number) + " OPEN");
    for (;;) {
        if (!readable(*link)) break;
        std::string text;
        char term = 0;
        if (!ReadString(fd, text, kMaxText, &term)) break;
        if (term == '\n' && text.rfind("IMAGUI", 0) == 0) {
            registration(*link, text);
        } else if (text == "EXIT;") {
            log.write("EXIT " + std::to_string(link->number));
        } else {
            terminalCommand(*link, text);
        }
    }
    {
        std::lock_guard<std::mutex> g(m_);
        links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    }
    {
        std::lock_guard<std::mutex> g(link->m);
        link->dead = true;
        close(fd);
    }
    log.write("LINK " + std::to_string(link->number) + " CLOSED");
}

// Waits until the link has input and the host is willing to read it. While
// reading is stopped the input stays in the socket, so the peer's sends
// back up as they would against a terminal that does not read.
bool Host::readable(Link& link) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(m_);
            cv_.wait(lk, [&] { return !faults_.stop_reading || link.closing.load(); });
        }
        if (link.closing) return false;
        pollfd p{link.fd, POLLIN, 0};
        if (poll(&p, 1, 50) == 0) continue;
        std::lock_guard<std::mutex> g(m_);
        if (!faults_.stop_reading) return true;
    }
}

void Host::registration(Link& link, const std::string& line) {
    const std::string num = std::to_string(link.number);
    int kind = -1, count = -1;
    char extra = 0;
    if (std::sscanf(line.c_str(), "IMAGUI %d %d %c", &kind, &count, &extra) != 2 || kind < 0 ||
        kind > 1 || count < 0 || count > kMaxBlock) {
        log.write("BADBLOCK " + num + " " + line);
        shutdown(link.fd, SHUT_RDWR);  // the stream is out of step from here on
        return;
    }
    std::vector<int32_t> idx(static_cast<std::size_t>(count));
    if (count > 0 && !ReadExact(link.fd, idx.data(), idx.size() * sizeof(int32_t))) {
        log.write("BADBLOCK " + num + " " + line + ": indexes cut off");
        shutdown(link.fd, SHUT_RDWR);
        return;
    }
    std::string entry = "IMAGUI " + num + " " + std::to_string(kind) + " " + std::to_string(count);
    for (int32_t i : idx) entry += " " + std::to_string(i);
    log.write(entry);

    int limit;
    {
        std::lock_guard<std::mutex> g(m_);
        limit = model_.count();
    }
    std::vector<int> added;
    {
        std::lock_guard<std::mutex> g(link.m);
        link.data = true;
        for (int32_t i : idx) {
            if (i < 0 || i >= limit) {
                log.write("BADINDEX " + num + " " + std::to_string(i));
                continue;
            }
            if (kind == 1) {
                if (link.regs.insert(i).second) added.push_back(i);
            } else {
                link.regs.erase(i);
                link.sent.erase(i);
            }
        }
    }
    // A new registration gets the current values at once.
    if (!added.empty()) sendChanges(link, &added);
}

// Sends one change block on a data link: the indexes in `only` (all of
// them), or else every registered index whose value or flag changed since
// it was last sent. A link with nothing new still gets the clock.
void Host::sendChanges(Link& link, const std::vector<int>* only) {
    std::lock_guard<std::mutex> lg(link.m);
    if (link.dead || !link.data) return;
    std::vector<WireChange> recs;
    WireBlockHeader hdr{};
    std::string fault;
    int bad_index = 0;
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> g(m_);
        // A registration's block shows what stands now, a tick's its moment.
        // A registration after a tick kept its moment and before its sends
        // has newer values than that moment for what it registered: those
        // wait for the next tick, so no value steps back.
        Model::Moment now;
        if (only) model_.keep(now);
        const Model::Moment& at = only ? now : ticked_;
        number = only ? ++moments_ : ticked_number_;
        hdr.clock = at.clock;
        auto add = [&](int i) {
            WireChange c{};
            c.index = i;
            c.failed = at.failed[i];
            c.value = at.values[i];
            c.safe_store = c.value;
            recs.push_back(c);
        };
        if (only) {
            for (int i : *only)
                if (link.regs.count(i)) add(i);
        } else {
            for (int i : link.regs) {
                auto it = link.sent.find(i);
                if (it == link.sent.end())
                    add(i);
                else if (it->second.moment < number &&
                         (it->second.value != at.values[i] || it->second.failed != at.failed[i]))
                    add(i);
            }
        }
        fault.swap(faults_.next_block);
        bad_index = faults_.bad_index;
    }
    const int fd = link.fd;
    bool ok = WriteString(fd, "GUIDATA");
    if (fault == "count-1") {
        hdr.count = -1;
        ok = ok && WriteAll(fd, &hdr, sizeof hdr);
        log.write("BLOCK " + std::to_string(link.number) + " -1");
        return;  // the values stay unsent and go with the next block
    }
    if (fault == "truncate-header") {
        WriteAll(fd, &hdr, sizeof hdr / 2);
        shutdown(fd, SHUT_RDWR);
        log.write("BLOCK " + std::to_string(link.number) + " truncated header");
        return;
    }
    if (fault == "truncate") {
        hdr.count = static_cast<int32_t>(recs.size()) + 2;
        WireChange first{};
        if (!recs.empty()) first = recs[0];
        ok = ok && WriteAll(fd, &hdr, sizeof hdr) && WriteAll(fd, &first, sizeof first);
        shutdown(fd, SHUT_RDWR);
        log.write("BLOCK " + std::to_string(link.number) + " truncated");
        return;
    }
    if (fault == "bad-index") {
        WireChange c{};
        c.index = bad_index;
        recs.push_back(c);
    }
    hdr.count = static_cast<int32_t>(recs.size());
    ok = ok && WriteAll(fd, &hdr, sizeof hdr) &&
         (recs.empty() || WriteAll(fd, recs.data(), recs.size() * sizeof(WireChange)));
    if (!ok) {
        shutdown(fd, SHUT_RDWR);
        return;
    }
    for (auto& c : recs)
        if (!(fault == "bad-index" && &c == &recs.back()))
            link.sent[c.index] = {c.value, c.failed, number};
}

void Host::terminalCommand(Link& link, const std::string& text) {
    log.write("COMMAND " + std::to_string(link.number) + " " + text);
    std::string reply;
    bool changed = false, answer;
    int pace_ms = 0;
    {
        std::lock_guard<std::mutex> g(m_);
        reply = model_.command(text, changed) + (faults_.crlf ? "\r\n" : "\n");
        answer = !faults_.no_reply;
        pace_ms = faults_.reply_pace_ms;
        if (faults_.reply_once) {
            reply = *faults_.reply_once;
            faults_.reply_once.reset();
        }
        if (changed) {
            kicked_ = true;  // changed values go out without waiting for the cadence
            cv_.notify_all();
        }
    }
    if (!answer) return;
    if (pace_ms > 0) {
        // A terminal that sends its reply byte by byte.
        for (char c : reply) {
            {
                std::lock_guard<std::mutex> lg(link.m);
                if (link.dead || link.closing) return;
                if (!WriteAll(link.fd, &c, 1)) {
                    shutdown(link.fd, SHUT_RDWR);
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pace_ms));
        }
        return;
    }
    std::lock_guard<std::mutex> lg(link.m);
    if (!link.dead && !WriteAll(link.fd, reply.data(), reply.size())) shutdown(link.fd, SHUT_RDWR);
}

std::vector<std::shared_ptr<Link>> Host::dataLinks() {
    std::lock_guard<std::mutex> g(m_);
    return links_;
}

void Host::tickLoop(int period_ms, double time_scale) {
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(m_);
            cv_.wait_for(lk, std::chrono::milliseconds(period_ms), [&] { return kicked_; });
            kicked_ = false;
            const auto now = std::chrono::steady_clock::now();
            model_.advance(time_scale * std::chrono::duration<double>(now - last).count());
            model_.keep(ticked_);
            ticked_number_ = ++moments_;
            last = now;
            if (faults_.hold_sends) {
                log.write("TICK HELD");
                cv_.wait(lk, [&] { return !faults_.hold_sends; });
            }
        }
        for (auto& l : dataLinks()) sendChanges(*l, nullptr);
    }
}

}  // namespace orven::modelhost
