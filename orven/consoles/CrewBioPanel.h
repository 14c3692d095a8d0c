// The BioSys console's panel: for each of two crew members the pulse,
// respiration, oxygen saturation, blood pressure and temperature with their
// normal ranges, and a sweeping heart trace.
#pragma once

#include "ModelIndexes.h"
#include "SpokenReports.h"

#include <FL/Fl_Window.H>

#include <array>

class Fl_JPEG_Image;
class Fl_Output;

namespace orven {

class EcgTraceWindow;
class GuiHandoff;

class CrewBioPanel : public Fl_Window {
  public:
    // The rectangle is in screen pixels, already scaled by the caller.
    CrewBioPanel(int x, int y, int w, int h, const char* label = nullptr);
    ~CrewBioPanel() override;

    // Writes the read-outs of value indexes first to last from the data
    // base's records, handing the texts to the GUI thread (worker thread).
    void update(int first, int last, GuiHandoff& handoff);

    // The read-out of a value index, or null (158-160, 162, ... show none).
    Fl_Output* Readout(int valueIndex) const;
    EcgTraceWindow* Trace(int crew) const { return traces_[crew ? 1 : 0]; }
    // The read-outs' texts as shown, in the order F6 speaks them.
    BioReadouts Shown() const;

    // The read-out's text for a value, as update writes it; empty for an
    // index without a read-out.
    static std::string Format(int valueIndex, float value);

  private:
    std::array<Fl_JPEG_Image*, 3> pictures_{};  // heart, lung, legend
    std::array<EcgTraceWindow*, 2> traces_{};
    std::array<Fl_Output*, kBioLast - kBioFirst + 1> readouts_{};
};

}  // namespace orven
