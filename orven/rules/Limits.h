// Where a model value stands against its four limits, as every display of
// measurements colours it: normal strictly between low and high, failure
// beyond a fail limit, warning strictly between a limit and its fail limit.
// A value equal to a limit (or NaN) keeps its previous colours.
#pragma once

namespace orven {

enum class LimitBand { Normal, Failure, Warning, Keep };

struct Limits {
    float failLow, low, high, failHigh;
};

inline LimitBand ClassifyLimits(float v, const Limits& l) {
    if (l.low < v && v < l.high) return LimitBand::Normal;
    if (v < l.failLow || v > l.failHigh) return LimitBand::Failure;
    if ((l.failLow < v && v < l.low) || (l.high < v && v < l.failHigh)) return LimitBand::Warning;
    return LimitBand::Keep;
}

// A discrete's word says its state, whatever band its limits put it in
// (a discrete whose ON is normal reads "ON" in green).
inline const char* DiscreteWord(float v) { return v >= 0.5f ? "ON" : "OFF"; }

// A measurement whose four limits are all 0 has no limits: always normal.
inline bool LimitsAllZero(const Limits& l) {
    return l.failLow == 0.0f && l.low == 0.0f && l.high == 0.0f && l.failHigh == 0.0f;
}

// The band a display colours v in: a measurement without limits is always
// normal.
inline LimitBand ShownBand(float v, const Limits& l) {
    return LimitsAllZero(l) ? LimitBand::Normal : ClassifyLimits(v, l);
}

}  // namespace orven
