// A command-line file that includes the dialogue's console: it must not
// build.
#include "app/console/console.h"
