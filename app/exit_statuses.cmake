# The exit statuses of the dialogue, written once: the manual page's EXIT
# STATUS section (@DRAVO_DIALOGUE_EXIT_STATUS_MAN@) and the README's table
# (checked by the tests against the generated app/dialogue_exit_statuses.h)
# are both made from this table, "name|status|when"; the program's own
# constants (kDialogueExitName) are generated from it too.
set(DRAVO_DIALOGUE_EXIT_STATUSES
  "Normal|0|normal end (N at the last question)"
  "InternalFailure|1|an internal failure the program could not recover from (a line on standard error says which)"
  "NotATerminal|2|standard input or output is not a terminal, or the terminal (TERM) cannot move the cursor or clear the screen, is unknown or unset"
  "Hangup|129|the terminal was closed (SIGHUP)"
  "Interrupted|130|Ctrl-C (SIGINT)"
  "Terminated|143|SIGTERM")

set(DRAVO_DIALOGUE_EXIT_STATUS_MAN "")
set(DRAVO_DIALOGUE_EXIT_STATUS_ROWS "")
set(DRAVO_DIALOGUE_EXIT_STATUS_CONSTANTS "")
foreach(entry IN LISTS DRAVO_DIALOGUE_EXIT_STATUSES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 status)
  list(GET fields 2 when)
  string(APPEND DRAVO_DIALOGUE_EXIT_STATUS_CONSTANTS "inline constexpr int kDialogueExit${name} = ${status};\n")
  string(APPEND DRAVO_DIALOGUE_EXIT_STATUS_MAN ".TP\n.B ${status}\n${when}.\n")
  string(APPEND DRAVO_DIALOGUE_EXIT_STATUS_ROWS "| ${status} | ${when} |\\n")
endforeach()
string(STRIP "${DRAVO_DIALOGUE_EXIT_STATUS_MAN}" DRAVO_DIALOGUE_EXIT_STATUS_MAN)
