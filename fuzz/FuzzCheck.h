#pragma once

#include <cstdio>
#include <cstdlib>

// A property the entry function holds for every input; a broken one aborts, so the fuzzer
// keeps the input and the replay test fails on it.
#define DC_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
