# Which source folders each core folder may include from. The core folders
# are layered, lowest first; a folder includes only its own and lower ones,
# and no core folder includes a UI folder.
#
# Used by src/CMakeLists.txt at configure time and, in script mode, by the
# test "layers":
#   cmake -DSOURCE_DIR=<src> -DCORE_DIRS=<a;b> -DUI_DIRS=<c;d> -P cmake/Layers.cmake
function(vestrano_check_layers source_dir core_dirs ui_dirs)
  set(failures)
  set(lower)
  foreach(dir IN LISTS core_dirs)
    set(forbidden ${ui_dirs})
    set(seen OFF)
    foreach(other IN LISTS core_dirs)
      if(seen)
        list(APPEND forbidden ${other})
      endif()
      if(other STREQUAL dir)
        set(seen ON)
      endif()
    endforeach()
    list(JOIN forbidden "|" alternatives)
    file(GLOB_RECURSE files ${source_dir}/${dir}/*.h ${source_dir}/${dir}/*.cpp)
    foreach(file IN LISTS files)
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
      foreach(line IN LISTS lines)
        file(RELATIVE_PATH shown ${source_dir} ${file})
        list(APPEND failures "  ${shown}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "A core folder includes a folder above it or a UI folder:\n${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  vestrano_check_layers(${SOURCE_DIR} "${CORE_DIRS}" "${UI_DIRS}")
endif()
