// The control: a file linked with the command line includes what the
// command line shows (its links are its own, private).
#include "cli/command_line.h"
