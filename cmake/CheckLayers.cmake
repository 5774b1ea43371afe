# SPDX-License-Identifier: MIT
# The layers, checked on the sources: no file includes a header of a layer above its own, and Qt
# shows only inside platform/ui. CMake's targets keep the libraries apart, but a header-only
# include passes them unseen; this reads every #include instead. Run by CTest:
#   cmake -DROOT=<source folder> -P CheckLayers.cmake        the project's own sources
#   cmake -DSELF_TEST=ON -P CheckLayers.cmake                 each rule, on a tree made for it
cmake_minimum_required(VERSION 3.25)

# Each folder (with everything below it) and the include paths its files may not start with;
# "Q" is any Qt header (<QWidget>, <QtCore/...>).
set(kLayerFolders engine engine/report platform platform/base platform/fs draw cli shell)
# The engine links no window system and sits below what draws, the windows and the command line.
set(kForbidden_engine platform/ui/ draw/ shell/ cli/ Q)
# The report is what the rest of the engine builds on: it knows none of its sources or readers.
set(kForbidden_engine/report engine/walk/ engine/savedscan/ engine/map/)
# The platform is the bottom layer.
set(kForbidden_platform engine/ draw/ shell/ cli/)
# Plain types and the directory walk: POSIX only.
set(kForbidden_platform/base platform/ui/ Q)
set(kForbidden_platform/fs platform/ui/ Q)
# The drawers sit below the windows and beside nothing of the command line.
set(kForbidden_draw shell/ cli/ Q)
# tarnwick-report runs with no display.
set(kForbidden_cli platform/ui/ draw/ shell/ Q)
# The windows speak the platform's words; Qt stays behind them.
set(kForbidden_shell cli/ Q)

# Sets out_var to one line per forbidden include under root ("engine/X.cpp: #include ..."). With
# bRequireFolders, a folder of the table that is missing or holds no source is a fault too: a
# folder renamed away would otherwise be checked no more.
function(tarnwick_check_layers root bRequireFolders out_var)
  set(faults)
  foreach(folder IN LISTS kLayerFolders)
    file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
    if(bRequireFolders AND NOT sources)
      list(APPEND faults "${folder}/: no such folder, or no source in it: correct the table")
    endif()
    foreach(source IN LISTS sources)
      file(STRINGS "${root}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS includes)
        string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)" matched "${line}")
        if(NOT matched)
          continue()  # a piece of a line that held a ";", which the list split
        endif()
        set(path "${CMAKE_MATCH_1}")
        foreach(prefix IN LISTS kForbidden_${folder})
          string(FIND "${path}" "${prefix}" at)
          if(at EQUAL 0)
            string(STRIP "${line}" line)
            set(what "${prefix}...")
            if(prefix STREQUAL "Q")
              set(what "Qt")
            endif()
            list(APPEND faults "${source}: ${line} (${folder}/ may not include ${what})")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# Writes file rel under root with one include line (and nothing else but its licence line).
function(tarnwick_write_source root rel include)
  file(WRITE "${root}/${rel}" "// SPDX-License-Identifier: MIT\n${include}\n#include <vector>\n")
endfunction()

if(SELF_TEST)
  if(DEFINED ENV{TMPDIR})
    set(tmp "$ENV{TMPDIR}")
  else()
    set(tmp /tmp)
  endif()
  string(RANDOM LENGTH 12 suffix)
  set(tree "${tmp}/tarnwick-layers-${suffix}")
  # A tree every rule lets through: each layer includes its own and what lies below it.
  tarnwick_write_source("${tree}" engine/report/Ok.h "#include \"platform/base/ListStore.h\"")
  tarnwick_write_source("${tree}" engine/walk/Ok.cpp "#include \"engine/report/Ok.h\"")
  tarnwick_write_source("${tree}" engine/savedscan/Ok.cpp "#include \"engine/walk/ScanListener.h\"")
  tarnwick_write_source("${tree}" platform/ui/Ok.cpp "#include <QWidget>")
  tarnwick_write_source("${tree}" platform/ui/qt/Ok.h "#include <QtGui/QImage>")
  tarnwick_write_source("${tree}" platform/fs/Ok.cpp "#include \"platform/base/Ok.h\"")
  tarnwick_write_source("${tree}" draw/Ok.cpp "#include \"platform/ui/DC.h\"")
  tarnwick_write_source("${tree}" cli/Ok.cpp "#include \"engine/walk/Scanner.h\"")
  tarnwick_write_source("${tree}" shell/Ok.cpp "#include \"draw/ReportFields.h\"")
  tarnwick_check_layers("${tree}" OFF faults)
  if(faults)
    file(REMOVE_RECURSE "${tree}")
    message(FATAL_ERROR "the check refused a sound tree:\n${faults}")
  endif()

  # One forbidden include at a time, each of which the check must name, and nothing else.
  set(cases
    "engine/walk/Bad.cpp|#include \"platform/ui/DC.h\""
    "engine/Bad.h|#include <QString>"
    "engine/report/Bad.h|  #  include \"shell/ProgramRefs.h\""
    "engine/Bad.cpp|#include \"cli/ReportCommand.h\""
    "engine/map/Bad.cpp|#include \"draw/ReportFields.h\""
    "engine/report/Bad.cpp|#include \"engine/walk/Scanner.h\""
    "platform/fs/Bad.cpp|#include \"engine/report/ReportList.h\""
    "platform/ui/Bad.cpp|#include \"shell/MainFrame.h\""
    "platform/base/Bad.h|#include \"cli/LineWriter.h\""
    "platform/ui/qt/Bad.h|#include \"draw/PrintReport.h\""
    "platform/fs/walk/Bad.cpp|#include \"platform/ui/WinApp.h\""
    "platform/base/Bad.cpp|#include <QtCore/QString>"
    "draw/Bad.cpp|#include \"shell/ReportWnd.h\""
    "cli/Bad.cpp|#include \"platform/ui/DC.h\""
    "cli/Bad.h|#include \"draw/ReportFields.h\""
    "shell/Bad.cpp|#include <QWidget>"
  )
  set(missed)
  foreach(entry IN LISTS cases)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} rel)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 include)
    tarnwick_write_source("${tree}" "${rel}" "${include}")
    tarnwick_check_layers("${tree}" OFF faults)
    file(REMOVE "${tree}/${rel}")
    list(LENGTH faults nFaults)
    if(NOT nFaults EQUAL 1 OR NOT faults MATCHES "^${rel}: ")
      list(APPEND missed "${rel} with ${include}: found [${faults}]")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${tree}")
  if(missed)
    list(JOIN missed "\n" missed)
    message(FATAL_ERROR "the check did not find exactly the forbidden include:\n${missed}")
  endif()
  list(LENGTH cases nCases)
  message(STATUS "layers check: a sound tree passes, each of ${nCases} forbidden includes is found")
  return()
endif()

if(NOT IS_DIRECTORY "${ROOT}")
  message(FATAL_ERROR "CheckLayers.cmake: pass -DROOT=<the source folder>")
endif()
tarnwick_check_layers("${ROOT}" ON faults)
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "the layers are crossed (docs/ARCHITECTURE.md, Layers):\n${faults}")
endif()
message(STATUS "layers check: every include points down the layers")
