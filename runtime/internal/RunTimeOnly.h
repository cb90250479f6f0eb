#pragma once

// The headers in this folder are the run time's own workings. The program
// (startup/, saver/, dialogs/) is written against the headers in runtime/
// alone; the run time and the tests of its internals define this macro.
#ifndef KAZAMI_RUNTIME_INTERNALS
#error "runtime/internal/ belongs to the run time; include the headers in runtime/ instead"
#endif
