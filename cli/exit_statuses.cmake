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
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} name)
  math(EXPR start "${bar} + 1")
  string(SUBSTRING "${entry}" ${start} -1 entry)
  string(FIND "${entry}" "|" bar)
  string(SUBSTRING "${entry}" 0 ${bar} status)
  string(APPEND DRAVO_EXIT_STATUS_CONSTANTS "inline constexpr int kExit${name} = ${status};\n")
  string(REPLACE "|" " " entry "${entry}")
  string(APPEND DRAVO_EXIT_STATUS_TEXT "${separator}${entry}")
  set(separator ", ")
endforeach()
string(APPEND DRAVO_EXIT_STATUS_TEXT ".")
