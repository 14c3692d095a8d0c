#include "GuiHandoff.h"

#include <FL/Fl.H>

#include <unordered_map>
#include <utility>

namespace orven {

namespace {

// A callback names its hand-off by id: a console deleted while its callback
// waits in the toolkit's queue is then simply not found. Both the callbacks
// and the deletion run on the GUI thread; the lock keeps the workers' posts
// apart from them.
std::mutex g_registryMutex;
std::unordered_map<long, GuiHandoff*> g_registry;
long g_nextId = 1;

long Register(GuiHandoff* h) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    long id = g_nextId++;
    g_registry[id] = h;
    return id;
}

}  // namespace

GuiHandoff::GuiHandoff() : id_(Register(this)) {}

GuiHandoff::~GuiHandoff() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry.erase(id_);
}

void GuiHandoff::Put(long key, Change change) {
    {
        std::lock_guard<std::mutex> lock(m_);
        keyed_[key] = std::move(change);
    }
    RequestWake();
}

void GuiHandoff::Append(Change change) {
    {
        std::lock_guard<std::mutex> lock(m_);
        ordered_.push_back(std::move(change));
        while (ordered_.size() > kMaxOrdered) ordered_.pop_front();
    }
    RequestWake();
}

size_t GuiHandoff::Waiting() const {
    std::lock_guard<std::mutex> lock(m_);
    return keyed_.size() + ordered_.size();
}

void GuiHandoff::RequestWake() {
    if (wakePending_.exchange(true)) return;
    ++wakeups_;
    // A full wake-up queue refuses the callback: the next post asks again.
    if (Fl::awake(Wake, reinterpret_cast<void*>(id_)) != 0) wakePending_.store(false);
}

void GuiHandoff::Wake(void* id) {
    GuiHandoff* h = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto it = g_registry.find(reinterpret_cast<long>(id));
        if (it != g_registry.end()) h = it->second;
    }
    if (h) h->RunPending();
}

void GuiHandoff::Discard() {
    std::lock_guard<std::mutex> lock(m_);
    keyed_.clear();
    ordered_.clear();
}

void GuiHandoff::RunPending() {
    // Cleared before taking the changes: a change posted from here on asks
    // for a new callback.
    wakePending_.store(false);
    std::map<long, Change> keyed;
    std::deque<Change> ordered;
    {
        std::lock_guard<std::mutex> lock(m_);
        keyed.swap(keyed_);
        ordered.swap(ordered_);
    }
    for (auto& [key, change] : keyed) change();
    for (auto& change : ordered) change();
}

}  // namespace orven
