#pragma once
// The one place that says which vector instructions the searches and
// conversions may use. SSE2 is there on every x86-64 processor; AVX2 is
// compiled in for GCC and Clang on x86-64 and used where the processor has
// it (HasAvx2, model/scan.h). A build with EPH_SCALAR uses neither: every
// kernel then runs the plain loop written beside it, and the tests run on
// that build too, so that each loop is proved to give what its kernel
// gives.

#if defined(__SSE2__) && !defined(EPH_SCALAR)
#define EPH_SSE2 1
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__) && !defined(EPH_SCALAR)
#define EPH_AVX2 1
#include <immintrin.h>
#endif
