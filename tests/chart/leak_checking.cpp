// Leak checking for the chart's tests under the sanitizers.
//
// Fontconfig keeps the font patterns that pango's process-wide font map
// matched until the process ends, and never frees them: LeakSanitizer would
// report them after every test that sets text. Only memory fontconfig
// itself allocated is let through; a leak of the chart's own (or of a pango
// object it forgets, visible with G_SLICE=always-malloc) is still reported.
// Read by the sanitizer runtime; unused in other builds. The reserved name
// is the one the runtime looks for.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
