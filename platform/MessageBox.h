// Modal message boxes of the console program: one OK button, a caption and
// a text. Tests replace the handler to record what would be shown.
#pragma once

namespace orven::msgbox {

using Handler = void (*)(const char* caption, const char* text);

void Show(const char* caption, const char* text);

// Installs a handler in place of the toolkit's box (null restores the
// toolkit's); the previous handler is returned.
Handler SetHandler(Handler handler);

}  // namespace orven::msgbox
