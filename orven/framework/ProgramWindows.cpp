/*
 * Stores window pointers under a mutex in a vector that is never deleted, so nothing is torn down
 * at exit.
 */
#include "ProgramWindows.h"

#include <mutex>
#include <vector>

namespace orven {

void KeepForProgram(Fl_Window* window) {
    static std::mutex m;
    static std::vector<Fl_Window*>* kept = new std::vector<Fl_Window*>;
    if (!window) return;
    std::lock_guard<std::mutex> lock(m);
    kept->push_back(window);
}

}  // namespace orven
