// The function keys every console answers: F1 the command dialog, F2 the
// spoken description, F3 arms or disarms the LCC alert, F4 and F5 ask for
// the next failing and the next LCC to be spoken, F6 (or the left Control
// key) speaks the clocks and the console's read-outs. F2, F4, F5 and F6 act
// only while Speech is on for the console's slot.
#pragma once

namespace orven {

class ConsoleWindow;

// Acts on a key of the console (Fl::event_key()). A console's handle calls
// it for FL_KEYBOARD and returns 0, so the key still reaches the shortcuts.
void ConsoleKey(ConsoleWindow& console, int key);

}  // namespace orven
