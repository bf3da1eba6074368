# Dependencies point down: App -> UI -> Data -> Domain -> Core, with Images,
# Backend and Device under Data; App is the composition root, so nothing
# includes it. Fails when a source file includes a header
# from a layer above its own, or when a layer below UI uses Qt Quick.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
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

set(_violations "")
# Adds "<file>: <line>" for every line of the layer's files that matches.
macro(_flag_lines _layer _globs _regex _label)
  set(_patterns "")
  foreach(_glob IN ITEMS ${_globs})
    list(APPEND _patterns "${SOURCE_DIR}/${_layer}/${_glob}")
  endforeach()
  file(GLOB_RECURSE _files ${_patterns})
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _hits REGEX "${_regex}")
    foreach(_hit IN LISTS _hits)
      file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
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

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes and links that break the layers:\n  ${_text}")
endif()
message(STATUS "Every include points down the layers")
