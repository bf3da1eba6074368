# Dependencies point down: App -> UI -> Data -> Domain -> Core, with Images,
# Backend and Device under Data; App is the composition root, so nothing
# includes it. Fails when a source file includes a header
# from a layer above its own, when a layer below UI uses Qt Quick, or when
# Core or Domain use more of Qt than Qt Core.
# Run as: cmake -DSOURCE_DIR=<repo>/src [-DSERVICE_HEADER_DIRS=<dir>|<dir>...] -P check_layers.cmake
# where SERVICE_HEADER_DIRS are Qt's QtGui, QtNetwork and QtConcurrent header
# folders, so a bare <QImage> is told from a Qt Core header.
set(_rules
  "Core:Domain|Data|UI|App|Images|Backend|Device"
  "Domain:Data|UI|App|Images|Backend|Device"
  "Backend:Data|UI|App"
  "Device:Data|UI|App"
  "Images:Data|UI|App"
  "Data:UI|App"
  "UI:App")

# Layers that neither include nor link Qt Quick.
set(_without_quick Core Domain Data Backend Device Images)

# Layers that use Qt Core only: no images, no network, no thread pools, no
# coroutines. The repository interfaces return coroutine tasks, so they alone
# may use QCoro.
set(_core_only Core Domain)
set(_coro_allowed "^Domain/Repositories/")

set(_violations "")
# Adds "<file>: <line>" for every line of the layer's files that matches,
# skipping files whose path (from SOURCE_DIR) matches ARGV4.
macro(_flag_lines _layer _globs _regex _label)
  set(_patterns "")
  foreach(_glob IN ITEMS ${_globs})
    list(APPEND _patterns "${SOURCE_DIR}/${_layer}/${_glob}")
  endforeach()
  file(GLOB_RECURSE _files ${_patterns})
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
    if(NOT "${ARGV4}" STREQUAL "" AND _name MATCHES "${ARGV4}")
      continue()
    endif()
    file(STRINGS "${_file}" _hits REGEX "${_regex}")
    foreach(_hit IN LISTS _hits)
      string(STRIP "${_hit}" _hit)
      list(APPEND _violations "${_name}${_label}: ${_hit}")
    endforeach()
  endforeach()
endmacro()

set(_include "^[ \t]*#[ \t]*include[ \t]*[\"<]")
foreach(_rule IN LISTS _rules)
  string(REPLACE ":" ";" _parts "${_rule}")
  list(GET _parts 0 _layer)
  list(GET _parts 1 _above)
  _flag_lines(${_layer} "*.h;*.cpp" "${_include}(${_above})/" "")
endforeach()

foreach(_layer IN LISTS _without_quick)
  _flag_lines(${_layer} "*.h;*.cpp" "${_include}(QtQuick|QQuick)" "")
  _flag_lines(${_layer} "CMakeLists.txt" "Qt6::Quick|QCoro6::Quick" " links Qt Quick")
endforeach()

string(REPLACE "|" ";" _service_dirs "${SERVICE_HEADER_DIRS}")
foreach(_layer IN LISTS _core_only)
  _flag_lines(${_layer} "CMakeLists.txt" "Qt6::(Gui|Network|Concurrent)" " links more than Qt Core")
  _flag_lines(${_layer} "CMakeLists.txt" "QCoro" " links QCoro" "${_coro_allowed}")
  _flag_lines(${_layer} "*.h;*.cpp" "${_include}(QtGui|QtNetwork|QtConcurrent)([/>\"]|$)" "")
  _flag_lines(${_layer} "*.h;*.cpp" "${_include}[Qq][Cc]oro" "" "${_coro_allowed}")
  # Bare class headers (<QImage>), known by the folder they live in.
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_layer}/*.h" "${SOURCE_DIR}/${_layer}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _lines REGEX "${_include}Q[A-Za-z]+[\">]")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "${_include}(Q[A-Za-z]+).*" "\\1" _header "${_line}")
      foreach(_dir IN LISTS _service_dirs)
        if(EXISTS "${_dir}/${_header}" AND NOT IS_DIRECTORY "${_dir}/${_header}")
          file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
          string(STRIP "${_line}" _line)
          list(APPEND _violations "${_name}: ${_line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

list(REMOVE_DUPLICATES _violations)
if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes and links that break the layers:\n  ${_text}")
endif()
message(STATUS "Every include points down the layers")
