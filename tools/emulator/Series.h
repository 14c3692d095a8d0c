// The host's jobs that serve no connection: the verdict on a model file for
// its validator, and the series of values the model computes on a fast
// clock, with terminal commands given at model times. See README.md.
#pragma once

#include <cstdint>
#include <string>

namespace modelhost {

// --check: prints the verdict on a model file. Exit status 0 when the host
// reads it, 1 when it refuses it.
int CheckModel(const std::string& file);

// --series: prints the verdict, then runs the model as the requests read
// from standard input say, until its end. Exit status 0, 1 when the file is
// refused, 2 at a request that cannot run.
int SeriesModel(const std::string& file, uint32_t seed);

}  // namespace modelhost
