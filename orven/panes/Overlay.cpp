/*
 * Turns a measurement's value, limits and flags into the text, colours and box a pane draws, then
 * works out the alert and report actions that follow. EvaluateMeasurement keeps no state of its
 * own: the next blink flag goes back in the look, for the caller to pass in at the next draw.
 * OverlaySpeechStep needs that finished look and changes the shared alert state, so it runs after
 * the evaluation. A look's box width comes from its text's length alone; OverlayBoxReachOf extends
 * it where the pixels need more.
 */
#include "Overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orven {

namespace {

constexpr size_t kOutputChars = 23;  // the pane's 24-byte output text
constexpr int kMaxWidth = 20;
constexpr int kMaxPrecision = 10;

std::string Printed(const std::string& format, double v) {
    // The largest float takes 39 digits; with a sign, a point and ten decimals that is 51
    // characters, so a format from OverlayFormat fits.
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), v);
    return text;
}

// Digits only, at least one, at most two.
bool SmallNumber(const char* s, size_t n, int& out) {
    if (n == 0 || n > 2) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

std::string OverlayFormat(float format) {
    char digits[64];
    // One decimal is printed, so the precision is a single digit: 5.1 gives width 5 and precision
    // 1, 5.04 gives "%5.0f". A minus sign or a width of 24 falls to the default.
    std::snprintf(digits, sizeof digits, "%3.1f", static_cast<double>(format));
    const char* dot = std::strchr(digits, '.');
    int w = 0, p = 0;
    if (!dot || !SmallNumber(digits, dot - digits, w) ||
        !SmallNumber(dot + 1, std::strlen(dot + 1), p) || w > kMaxWidth || p > kMaxPrecision)
        return "%3.1f";
    return std::string("%") + digits + "f";
}

float OverlayBoxWidth(size_t length) {
    switch (length) {
        case 5: return 1.3f;
        // Halfway between five's and seven's: 0.3 a character, as theirs.
        case 6: return 1.6f;
        case 7: return 1.9f;
        case 8: return 2.1f;
        case 9: return 2.4f;
        case 10: return 2.7f;
        case 11: return 2.9f;
        case 12: return 3.1f;
        case 13: return 3.3f;
        case 14: return 3.5f;
        // Shared by lengths under 5 and over 14.
        default: return 1.0f;
    }
}

std::string OverlayWidestText(const std::string& format) {
    return OverlayWidestForm(Printed(format, 0.0).substr(0, kOutputChars));
}

std::string OverlayWidestForm(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '0';
    return text;
}

float OverlayBoxReachOf(float widestPixels, float boxWidth, double unitPixels) {
    // 30 pixels at 20 a unit need 1.5 units, which outreaches the 1.3 of a five-character text.
    const double needed = widestPixels / unitPixels;
    // A hair beyond: rounded to a float, the reach could end short of it.
    return std::max(boxWidth, std::nextafter(static_cast<float>(needed), HUGE_VALF));
}

std::string FirstDrawText(const std::string& format) {
    return Printed(format, 0.0).substr(0, kOutputChars);
}

OverlayLook EvaluateMeasurement(const OverlayInput& in) {
    OverlayLook look;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", in.valueIndex);
    look.identifier = digits;
    look.blinkFlag = in.blinkFlag;
    std::string prefix = in.showIdentifier ? look.identifier + " " : "";
    if (!in.discrete) look.valueText = Printed(in.format, in.value);
    // Captures by reference, so words added to valueText before the call are in the drawn text.
    auto finish = [&] {
        look.text = (prefix + look.valueText).substr(0, kOutputChars);
        return look;
    };
    if (LimitsAllZero(in.limits)) {
        look.textColour = OverlayColour::Green;
        return finish();
    }
    LimitBand band = ClassifyLimits(in.value, in.limits);
    if (band == LimitBand::Normal) {
        look.textColour = OverlayColour::Green;
        if (in.discrete) look.valueText += DiscreteWord(in.value);
        return finish();
    }
    if (in.discrete && band != LimitBand::Keep) look.valueText += DiscreteWord(in.value);
    // Keep counts as a violation too, but gets no box, no discrete word and the Current colour.
    look.violation = true;
    // Measured on the text as cut for drawing: "012 " and "  5.1" make 9 characters, so 2.4.
    look.boxWidth = OverlayBoxWidth((prefix + look.valueText).substr(0, kOutputChars).size());
    if (band == LimitBand::Failure) {
        look.failure = true;
        if (in.discrete) {
            look.textColour = OverlayColour::Red;
        } else if (in.blinkFlag == 0) {
            look.box = true;
            look.boxColour = OverlayColour::Red;
            look.textColour = OverlayColour::Black;
            // The next draw then takes the other branch, which clears the flag again, so the two
            // looks alternate. Without blink data the flag stays 0 and the red box is steady.
            if (in.blinkData) look.blinkFlag = 1;
        } else {
            look.blinkFlag = 0;
            look.box = true;
            look.boxColour = OverlayColour::Black;
            look.textColour = OverlayColour::Red;
        }
    } else if (band == LimitBand::Warning) {
        look.box = true;
        look.boxColour = OverlayColour::Yellow;
        look.textColour = OverlayColour::Black;
    }
    return finish();
}

std::vector<LccAction> OverlaySpeechStep(LccAlertState& alert, const OverlaySpeechInput& in,
                                         const OverlayLook& look, int valueIndex) {
    std::vector<LccAction> actions;
    // While armed, reports start over: -1 lies below every index from 0 up.
    if (alert.armed.load()) alert.lastSpoken.store(-1);
    const bool unit = in.unit != "*";
    auto report = [&](bool withViolation) {
        std::string value = look.valueText;
        if (unit) value += " " + in.unit;
        if (withViolation && look.violation) value += ".  In Violation";
        return LccReport(in.spokenName, valueIndex, value);
    };
    if (look.failure) {
        if (!in.speechOn) {
            AddLccAction(actions, LccAction::kStop);
        } else {
            int armed = 1;
            // Only the caller that turns 1 into 0 starts the alert, so panes sharing the state
            // start it once per arming.
            if (alert.armed.compare_exchange_strong(armed, 0)) {
                alert.alertSubsystem.store(in.modelType);
                AddLccAction(actions, LccAction::kStart);
            }
            if (alert.f4Request.load() && alert.lastSpoken.load() < valueIndex) {
                alert.lastSpoken.store(valueIndex);
                // Left armed, the next step would reset lastSpoken and lose the place.
                alert.armed.store(0);
                AddLccAction(actions, LccAction::kStop);
                // A record without a unit is passed over; the request stays.
                if (unit) {
                    alert.f4Request.store(0);
                    AddLccAction(actions, LccAction::kSpeak, report(false));
                }
            }
        }
    }
    if (in.offPane) return actions;
    // If F4 has just taken this record, lastSpoken equals its index and F5 waits for a higher one.
    if (alert.f5Request.load() && in.speechOn && alert.lastSpoken.load() < valueIndex) {
        alert.lastSpoken.store(valueIndex);
        alert.armed.store(0);
        AddLccAction(actions, LccAction::kStop);
        alert.f5Request.store(0);
        AddLccAction(actions, LccAction::kSpeak, report(true));
    }
    return actions;
}

}  // namespace orven
