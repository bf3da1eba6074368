# Dependencies point down: App -> UI -> Data -> Domain -> Core, with Images,
# Backend and Device under Data. Fails when a source file includes a header
# from a layer above its own, or when a layer below UI uses Qt Quick.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
set(_rules
  "Core:Domain|Data|UI|App|Images|Backend|Device"
  "Domain:Data|UI|App|Images|Backend|Device"
  "Backend:Data|UI|App"
  "Device:Data|UI|App"
  "Images:Data|UI|App"
  "Data:UI|App")

# Layers that neither include nor link Qt Quick.
set(_without_quick Core Domain Data Backend Device Images)

set(_violations "")
foreach(_rule IN LISTS _rules)
  string(REPLACE ":" ";" _parts "${_rule}")
  list(GET _parts 0 _layer)
  list(GET _parts 1 _above)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_layer}/*.h" "${SOURCE_DIR}/${_layer}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${_above})/")
    foreach(_hit IN LISTS _hits)
      file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
      string(STRIP "${_hit}" _hit)
      list(APPEND _violations "${_name}: ${_hit}")
    endforeach()
  endforeach()
endforeach()

foreach(_layer IN LISTS _without_quick)
  file(GLOB_RECURSE _files "${SOURCE_DIR}/${_layer}/*.h" "${SOURCE_DIR}/${_layer}/*.cpp")
  foreach(_file IN LISTS _files)
    file(STRINGS "${_file}" _hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](QtQuick|QQuick)")
    foreach(_hit IN LISTS _hits)
      file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
      string(STRIP "${_hit}" _hit)
      list(APPEND _violations "${_name}: ${_hit}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE _lists "${SOURCE_DIR}/${_layer}/CMakeLists.txt")
  foreach(_file IN LISTS _lists)
    file(STRINGS "${_file}" _hits REGEX "Qt6::Quick|QCoro6::Quick")
    foreach(_hit IN LISTS _hits)
      file(RELATIVE_PATH _name "${SOURCE_DIR}" "${_file}")
      string(STRIP "${_hit}" _hit)
      list(APPEND _violations "${_name} links Qt Quick: ${_hit}")
    endforeach()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes that run up the layers:\n  ${_text}")
endif()
message(STATUS "Every include points down the layers")
