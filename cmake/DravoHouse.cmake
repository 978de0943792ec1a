# The one-way order of the house, checked when the build is configured: the
# link closure of every library of the program (every library it links,
# however deep, PUBLIC or PRIVATE) holds only libraries earlier in the
# order. A link that goes up or sideways stops the configuration, naming
# the library and what it must not link.

# Each library with its place; a library links only those of lower places.
# Libraries of one place stand side by side and link neither each other:
# the search and the fit; the dialogue and the command line.
set(DRAVO_HOUSE
  dravo_text=0
  dravo_astro=1
  dravo_ephemeris=2      # astro's extras on ERFA
  dravo_files=3
  dravo_predict=4
  dravo_fit=4
  dravo_session=5        # the run's inputs and the observing calculation
  dravo_report=6
  dravo_printing=7
  dravo_plan=7           # the night's plan, beside the printer
  dravo_messages=8
  dravo_chart=9
  dravo_html=10          # the HTML page: the chart inline and the table
  dravo_console=10       # app/console: the screen model and keys
  dravo_ncurses=11       # the terminal painter
  dravo_furniture=12
  dravo_app=13
  dravo_cli=13)

# Beyond the order: links that a lower place would allow but the house
# forbids, as "<library>:<forbidden>".
set(DRAVO_HOUSE_FORBIDDEN
  dravo_predict:dravo_ephemeris   # the search stays without ERFA
  dravo_cli:dravo_console         # the command line never uses the dialogue
  dravo_cli:dravo_ncurses
  dravo_cli:dravo_furniture)

# dravo_link_closure(<target> <out>): every target <target> links, however
# deep, by its LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES.
function(dravo_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "^\\$<")
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM seen ${target})
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(dravo_place_of library out)
  set(place "")
  foreach(entry IN LISTS DRAVO_HOUSE)
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 name)
    if(name STREQUAL library)
      list(GET pair 1 place)
    endif()
  endforeach()
  set(${out} "${place}" PARENT_SCOPE)
endfunction()

# dravo_check_house(<libraries...>): each library, and every dravo_ library
# of its closure, has its place; the closure holds only lower places, none
# forbidden; CUPS and curses are linked directly by their one library alone
# (the others reach them only through it, and so only from a later place).
function(dravo_check_house)
  foreach(library IN LISTS ARGN)
    dravo_place_of(${library} place)
    if(place STREQUAL "")
      message(FATAL_ERROR "${library} has no place in the house (cmake/DravoHouse.cmake)")
    endif()
    dravo_link_closure(${library} closure)
    get_target_property(direct ${library} LINK_LIBRARIES)
    if(CUPS_LIBRARY IN_LIST direct AND NOT library STREQUAL dravo_printing)
      message(FATAL_ERROR "${library} must not link CUPS (only dravo_printing does)")
    endif()
    if(PkgConfig::NCURSESW IN_LIST direct AND NOT library STREQUAL dravo_ncurses)
      message(FATAL_ERROR "${library} must not link curses (only dravo_ncurses does)")
    endif()
    foreach(linked IN LISTS closure)
      if(NOT linked MATCHES "^dravo_" OR linked STREQUAL dravo_erfa)
        continue()
      endif()
      dravo_place_of(${linked} linkedPlace)
      if(linkedPlace STREQUAL "")
        message(FATAL_ERROR "${linked} (linked by ${library}) has no place in the house")
      endif()
      if(NOT linkedPlace LESS place)
        message(FATAL_ERROR "${library} must not link ${linked}: it comes later in the house or beside it")
      endif()
      if("${library}:${linked}" IN_LIST DRAVO_HOUSE_FORBIDDEN)
        message(FATAL_ERROR "${library} must not link ${linked}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every library of the program: every target named dravo_ whose folder is
# not tests/, fuzz/ or bench/.
function(dravo_program_libraries out)
  set(found "")
  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(t MATCHES "^dravo_" AND type MATCHES "LIBRARY$")
        list(APPEND found ${t})
      endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subfolders)
      if(NOT sub MATCHES "/(tests|fuzz|bench)(/|$)")
        list(APPEND folders ${sub})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
