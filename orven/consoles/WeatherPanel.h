// The launch site's current weather beside the Weather console's radar:
// a title and seven captioned read-outs (temperature, humidity, pressure,
// wind speed, wind direction as a compass word, sky condition, weather).
#pragma once

#include "ModelIndexes.h"

#include <FL/Fl_Window.H>

#include <string>

class Fl_Box;
class Fl_Output;

namespace orven {

namespace weather {

// The 16-point compass word of a direction in degrees, right-aligned in
// 10 characters ("         N" for 348.75 and up, below 11.25, NaN).
const char* CompassWord(double degrees);
// The words of the sky and weather codes (truncated toward zero),
// right-aligned; null for a code without a word.
const char* SkyWord(double code);
const char* WeatherWord(double code);
// The text a read-out of value index i shows for v; false when it keeps
// its text (an unlisted code, or an index without a read-out).
bool ReadoutText(int valueIndex, double v, std::string& text);

}  // namespace weather

class WeatherPanel : public Fl_Window {
  public:
    static constexpr int kFirstIndex = kWeatherTemperature;
    static constexpr int kLastIndex = kWeatherCondition;

    WeatherPanel(int x, int y, int w, int h, const char* label = nullptr);

    // Sets the read-outs of value indices first..last from their records;
    // on the GUI thread.
    void update(int first, int last);
    Fl_Output* Readout(int valueIndex) const;
    // The label of a read-out's caption box; null for others.
    static const char* Caption(int valueIndex);

  private:
    Fl_Output* readouts_[kLastIndex - kFirstIndex + 1] = {};
};

}  // namespace orven
