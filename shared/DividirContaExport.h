#pragma once

// Marks the few names the loadable package exports; everything else stays hidden. The
// static libraries are built with hidden visibility, so only these names reach the
// package's dynamic symbol table.
#if defined(__GNUC__)
#define DIVIDIRCONTA_EXPORT __attribute__((visibility("default")))
#else
#define DIVIDIRCONTA_EXPORT
#endif
