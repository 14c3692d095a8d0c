// How far a failing engine measurement can go and still show whole on the
// INTEGRATION console's engine tabs: every value from this many times its
// failure low limit to this many times its failure high one.
#pragma once

namespace orven {

inline constexpr float kFailingShownFactor = 10;

}  // namespace orven
