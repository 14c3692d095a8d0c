// The one way a console's worker threads hand widget changes to the GUI
// thread. Changes wait here; the first one posted since the GUI last ran
// them asks for one Fl::awake callback, which runs every change waiting.
// So a console never has more than one callback in the toolkit's wake-up
// queue, however fast its workers post, and cannot push out another
// console's.
//
// A keyed change replaces the change waiting under the same key (the latest
// text and colours of one output); an ordered change runs after the keyed
// ones, in the order posted (trace steps, alert actions). Changes run with
// nothing locked, so a change may post again. By convention a console keys
// the changes of a model variable's widgets by its value index (0 and up);
// the framework's own keys are negative.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace orven {

class GuiHandoff {
  public:
    using Change = std::function<void()>;
    // Ordered changes beyond this many while the GUI thread is held up are
    // dropped, oldest first.
    static constexpr size_t kMaxOrdered = 1000;

    GuiHandoff();
    ~GuiHandoff();
    GuiHandoff(const GuiHandoff&) = delete;
    GuiHandoff& operator=(const GuiHandoff&) = delete;

    void Put(long key, Change change);
    void Append(Change change);
    // GUI thread: runs what is waiting now (the awake callback does this).
    void RunPending();
    // GUI thread: drops what is waiting (a closed console's last changes,
    // before it starts as a new one).
    void Discard();
    // Changes waiting, and awake callbacks asked for so far.
    size_t Waiting() const;
    long Wakeups() const { return wakeups_.load(); }

  private:
    static void Wake(void* id);
    void RequestWake();

    const long id_;
    mutable std::mutex m_;
    std::map<long, Change> keyed_;
    std::deque<Change> ordered_;
    std::atomic<bool> wakePending_{false};
    std::atomic<long> wakeups_{0};
};

}  // namespace orven
