// Model values are doubles from a peer: NaN, the infinities and values past
// the int range must never reach a plain cast, whose result is undefined.
// Every model value cut to an int goes through here.
#pragma once

namespace orven::checked {

// The value truncated toward zero into out; false (out untouched) when the
// value is NaN or its truncation lies outside the int range.
inline bool ToInt(double v, int& out) {
    // The comparisons are false for NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace orven::checked
