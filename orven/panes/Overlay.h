// The measurement overlay of the console panes as plain data: what one
// measurement shows (text, colours, violation box, blink flag) and what it
// does to the spoken LCC alert. The pane replays the result with GL calls,
// so every rule here is tested without a window.
#pragma once

#include "LccSpeech.h"
#include "Limits.h"
#include "ModelVariablesDataBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orven {

enum class OverlayColour { Current, Green, Red, Yellow, Black };

// The printf format of a record's format number (5.1 gives "%5.1f"). Only
// the form %<w>.<p>f with w at most 20 and p at most 10 is used; any other
// number gives the default "%3.1f".
std::string OverlayFormat(float format);

// How far right of its label position the violation box of an output text
// of this length reaches, in scene units: the room of the text, which is
// drawn from there (the box starts 0.1 left of it).
float OverlayBoxWidth(size_t length);
// The longest text with a box made for its length.
constexpr size_t kLongestBoxedText = 14;

// The widest text a format gives in its own width: every place a digit.
std::string OverlayWidestText(const std::string& format);
// A text with every blank a digit: the widest of its length.
std::string OverlayWidestForm(std::string text);
// How far right of its label position the violation box of a text reaches,
// in scene units, where the text's widest form is this many pixels wide on
// a pane of this many pixels a scene unit: its length's box width, or as
// far as that width needs.
float OverlayBoxReachOf(float widestPixels, float boxWidth, double unitPixels);

struct OverlayInput {
    int valueIndex = 0;
    float value = 0.0f;
    Limits limits{};
    bool discrete = false;
    std::string format = "%3.1f";  // from OverlayFormat
    bool showIdentifier = false;  // Data Indexes Schematic of the model type
    bool blinkData = true;  // Blink Data of the model type
    uint16_t blinkFlag = 0;  // the record's flag before this draw
};

struct OverlayLook {
    std::string text;  // drawn: [identifier and a blank] value text [ON/OFF]
    std::string valueText;  // the text without the identifier
    std::string identifier;  // three digits of the value index
    OverlayColour textColour = OverlayColour::Current;
    bool box = false;
    OverlayColour boxColour = OverlayColour::Black;
    float boxWidth = 0.0f;  // set for every violation
    bool violation = false;  // not strictly inside low..high (limits not all 0)
    bool failure = false;  // beyond a fail limit
    uint16_t blinkFlag = 0;  // the record's flag after this draw
};

// The look of one measurement. The text is cut to the 23 characters of the
// pane's output buffer.
OverlayLook EvaluateMeasurement(const OverlayInput& in);

// The first measurement a pane draws: its format applied to 0, in green.
std::string FirstDrawText(const std::string& format);

// The alert and report step of one drawn measurement, on the shared alert
// state; the actions in order (stop = remove the pane's alert timeout).
// A record placed at or left of or below this is off its pane.
inline constexpr float kOffPane = -99.0f;
struct OverlaySpeechInput {
    int modelType = 0;
    bool speechOn = false;
    bool offPane = false;  // label x or y at most -99: never reported by F5
    std::string spokenName;
    std::string unit;  // "*" = none
};
std::vector<LccAction> OverlaySpeechStep(LccAlertState& alert, const OverlaySpeechInput& in,
                                         const OverlayLook& look, int valueIndex);

}  // namespace orven
