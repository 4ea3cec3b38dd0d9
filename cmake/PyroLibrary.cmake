# SPDX-License-Identifier: GPL-3.0-or-later
# pyro_library(<target> DIR <dir> LINKS <targets...> [EXCLUDE <files...>])
# A static library from the sources of one folder (not its subfolders), so a
# new file needs no edit here; EXCLUDE names files of the folder left out.
# Includes are rooted at the project top. A source whose header declares a
# QObject includes moc's output for it at its end (#include "moc_X.cpp"): that
# code then compiles with the source, in its unity unit, instead of in one more
# unit that parses Qt's headers again.
function(pyro_library target)
  cmake_parse_arguments(ARG "" "DIR" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.qrc)
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_DIR}/${file})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()
