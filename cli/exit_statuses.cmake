# The exit statuses of the command-line mode, written once: the --help
# footer (through the generated cli/exit_statuses.h), the manual page
# (@DRAVO_EXIT_STATUS_TEXT@) and the README's line (checked by the tests)
# are all made from this table, "name|status|when"; the program's own
# constants (kExitName) are generated from it too.
set(DRAVO_EXIT_STATUSES
  "Ok|0|success"
  "Usage|64|a bad option or value"
  "BadData|65|a star file or star that cannot be used"
  "NoInput|66|an input missing or unreadable"
  "Unavailable|69|the printer"
  "CannotWrite|73|the output"
  "Internal|1|an internal failure"
  "Interrupted|130|Ctrl-C (nothing written)")

set(DRAVO_EXIT_STATUS_TEXT "Exit status:")
set(DRAVO_EXIT_STATUS_CONSTANTS "")
set(separator " ")
foreach(entry IN LISTS DRAVO_EXIT_STATUSES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 status)
  list(GET fields 2 when)
  string(APPEND DRAVO_EXIT_STATUS_CONSTANTS "inline constexpr int kExit${name} = ${status};\n")
  string(APPEND DRAVO_EXIT_STATUS_TEXT "${separator}${status} ${when}")
  set(separator ", ")
endforeach()
string(APPEND DRAVO_EXIT_STATUS_TEXT ".")
