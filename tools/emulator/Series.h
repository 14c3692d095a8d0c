// --series: the series of values the model computes on a fast clock, with
// terminal commands given at model times, after the model's verdict
// (Verdict.h). See README.md.
#pragma once

#include <cstdint>
#include <string>

namespace orven::modelhost {

// --series: prints the verdict, then runs the model as the requests read
// from standard input say, until its end. Exit status 0, 1 when the file is
// refused, 2 at a request that cannot run.
int SeriesModel(const std::string& file, uint32_t seed);

}  // namespace orven::modelhost
