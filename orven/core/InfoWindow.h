// The small message window in its two forms (a scrolling list of lines, or
// a note with an "i" icon), and the process-wide status console built on
// the list form.
#pragma once

#include "StatusSink.h"

#include <FL/Fl_Window.H>

#include <string>
#include <vector>

class Fl_Box;
class Fl_Browser;
class Fl_Return_Button;

namespace orven {

class InfoWindow : public Fl_Window {
  public:
    // The rectangle is in screen pixels (already scaled); mode 0 is the
    // list, mode 1 the note. Showing the window is the caller's.
    InfoWindow(int x, int y, int w, int h, int mode, const char* label);

    Fl_Browser* messageList = nullptr;  // mode 0
    Fl_Box* iconBox = nullptr;  // mode 1
    Fl_Box* textBox = nullptr;  // mode 1; its label is the note's text
    Fl_Return_Button* okButton = nullptr;  // mode 1; Return and Escape press it

    // Mode 1: gives the note its text at the size of the consoles' texts
    // (never with capitals under the readable least), and the window the
    // size its text and OK button need, at least the size it was built
    // with, kept on the screen.
    void SetNote(const char* text);

  private:
    float sx_;
    float sy_;
};

// Adds a line to a list as rows that each fit the list's width beside its
// scroll bar, so no line needs a horizontal scroll: a wider line is broken
// at blanks (within a word only where one word is wider), and its further
// rows are indented.
void AddFittingRows(Fl_Browser* list, const char* text);

class SystemStatusConsole : public StatusSink {
  public:
    static SystemStatusConsole* Instance();

    // Appends a line (in rows that fit the list) and scrolls it to the
    // bottom of the list. GUI thread only. Each line is also written whole
    // to standard output.
    void AddLine(const char* text) override;

    // Scrolls the list so that the rows of that line (an index into
    // Lines()) and the ones after it show, the line at the top row when
    // they do not all fit.
    void ShowFrom(size_t line);

    // Shows the window for the first time, at its design place unless the
    // status console of another program shows there: then at the first
    // place above it where it covers none, with room for a title bar
    // between them, so that the lines of both are seen (a second console
    // on the display of a live one, refused by its directory or not).
    void Show();

    InfoWindow* Window() { return window_; }
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    SystemStatusConsole();
    InfoWindow* window_;
    std::vector<std::string> lines_;
    // The list's row (from 1) where each line begins; 0 for a line kept
    // without a display.
    std::vector<int> firstRows_;
};

}  // namespace orven
