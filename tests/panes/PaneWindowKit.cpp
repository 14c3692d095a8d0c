// The panes' tests run in the sample working directory on a display of
// their own, with the toolkit's GL visual and the data base read.
#include "PaneWindowKit.h"

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(
    new SampleDisplayEnvironment(ORVEN_SAMPLE_DIR, "panes", SampleDisplay::kDataTree, [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        Fl::visual(FL_DOUBLE | FL_INDEX);
        ModelVariablesDataBase::Instance();
    }));

}  // namespace

}  // namespace orven::testing
