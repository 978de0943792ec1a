# The exit statuses of the command-line mode, written once: the --help
# footer (through the generated cli/exit_status_text.h), the manual page
# (@DRAVO_EXIT_STATUS_TEXT@) and the README's line (checked by the tests)
# are all made from this table, "status|when".
set(DRAVO_EXIT_STATUSES
  "0|success"
  "64|a bad option or value"
  "65|a star file or star that cannot be used"
  "66|an input missing or unreadable"
  "69|the printer"
  "73|the output"
  "1|an internal failure"
  "130|Ctrl-C (nothing written)")

set(DRAVO_EXIT_STATUS_TEXT "Exit status:")
set(separator " ")
foreach(entry IN LISTS DRAVO_EXIT_STATUSES)
  string(REPLACE "|" " " entry "${entry}")
  string(APPEND DRAVO_EXIT_STATUS_TEXT "${separator}${entry}")
  set(separator ", ")
endforeach()
string(APPEND DRAVO_EXIT_STATUS_TEXT ".")
