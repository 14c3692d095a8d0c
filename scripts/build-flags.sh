# The build settings of the project's two builds, sourced by the scripts
# that make them: line tables only as debug information (-g1), enough for
# the sanitizers' stack traces; and the sanitizers' options when the tests
# and the fuzz targets run.
# The optimised build.
orven_release_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# AddressSanitizer + UndefinedBehaviorSanitizer.
orven_asan_flags=(-DCMAKE_BUILD_TYPE=Debug -DORVEN_SANITIZE=ON
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1")

# The sanitizers' options, unless the environment sets them. The sanitizer
# runtime of these compilers reads some dynamic TLS blocks (those of
# libraries loaded at run time, such as the GL driver) as laid out by a glibc
# before 2.25, and its leak check at exit then reads outside them and dies
# now and then ("Tracer caught signal 11"). Today's glibc makes those blocks
# with malloc, reached from the thread's DTV, so the check sees them without
# intercepting __tls_get_addr.
orven_sanitizer_options() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
