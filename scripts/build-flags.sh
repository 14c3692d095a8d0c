# The build settings of the project's two builds, sourced by the scripts
# that make them: line tables only as debug information (-g1), enough for
# the sanitizers' stack traces.
# The optimised build.
orven_release_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# AddressSanitizer + UndefinedBehaviorSanitizer.
orven_asan_flags=(-DCMAKE_BUILD_TYPE=Debug -DORVEN_SANITIZE=ON
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1")
