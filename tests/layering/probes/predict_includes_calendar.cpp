// The control: a search file that includes what the search links builds.
#include "astro/calendar.h"
#include "predict/predict_minima.h"
