# Dependencies point down: App -> UI -> Data -> Domain -> Core, with Platform
# under Data; App is the composition root, so nothing includes it. Fails when
# a source file includes a header from a layer above its own.
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_layers.cmake
set(_rules
  "Core:Domain|Data|UI|App"
  "Domain:Data|UI|App"
  "Platform:Data|UI|App"
  "Data:UI|App"
  "UI:App")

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

if(_violations)
  list(JOIN _violations "\n  " _text)
  message(FATAL_ERROR "Includes that run up the layers:\n  ${_text}")
endif()
message(STATUS "Every include points down the layers")
