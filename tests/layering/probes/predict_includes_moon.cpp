// A search file that includes the ephemeris, which the search does not
// link: it must not build.
#include "astro/moon.h"
