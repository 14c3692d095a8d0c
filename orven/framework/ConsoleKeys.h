// The function keys every console answers: F1 the command dialog, F2 the
// spoken description, F3 arms or disarms the LCC alert, F4 and F5 ask for
// the next failing and the next LCC to be spoken, F6 (or the left Control
// key) speaks the clocks and the console's read-outs. F2, F4, F5 and F6 act
// only while Speech is on for the console's slot.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orven {

class CommandTarget;

// Acts on a key of the console (Fl::event_key()); readouts gives what F6
// speaks after the clocks. The console window's handle calls it for
// FL_KEYBOARD, and every key but Tab still reaches the shortcuts.
void ConsoleKey(CommandTarget& console, int key,
                const std::function<std::vector<std::string>()>& readouts);

}  // namespace orven
