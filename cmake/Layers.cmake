# Which source folders each folder may include from. The core folders are
# layered, lowest first; a folder includes only its own and lower ones, and no
# core folder includes a UI folder. Of the UI folders, the first is the shared
# kit: it stands below every screen folder and builds on the core folders
# before the store only (records and the backend client), so it includes no
# screen folder and neither the store nor anything above it. The last UI
# folder is the shell, which no other folder includes.
#
# Used by src/CMakeLists.txt at configure time and, in script mode, by the
# test "layers":
#   cmake -DSOURCE_DIR=<src> -DCORE_DIRS=<a;b> -DUI_DIRS=<c;d> -P cmake/Layers.cmake
function(vestrano_report_includes source_dir dir forbidden out)
  set(failures ${${out}})
  list(JOIN forbidden "|" alternatives)
  file(GLOB_RECURSE files ${source_dir}/${dir}/*.h ${source_dir}/${dir}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${alternatives})/")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown ${source_dir} ${file})
      list(APPEND failures "  ${shown}: ${line}")
    endforeach()
  endforeach()
  set(${out} ${failures} PARENT_SCOPE)
endfunction()

function(vestrano_check_layers source_dir core_dirs ui_dirs)
  set(failures)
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
    vestrano_report_includes(${source_dir} ${dir} "${forbidden}" failures)
  endforeach()

  # The kit: no screen folder, nor the store or any core folder after it.
  list(GET ui_dirs 0 kit)
  set(forbidden ${ui_dirs})
  list(REMOVE_ITEM forbidden ${kit})
  list(FIND core_dirs store store_index)
  list(LENGTH core_dirs core_count)
  if(store_index GREATER_EQUAL 0)
    foreach(index RANGE ${store_index} ${core_count})
      if(index LESS core_count)
        list(GET core_dirs ${index} above)
        list(APPEND forbidden ${above})
      endif()
    endforeach()
  endif()
  vestrano_report_includes(${source_dir} ${kit} "${forbidden}" failures)

  # The shell: included by no other folder.
  list(GET ui_dirs -1 shell)
  foreach(dir IN LISTS ui_dirs)
    if(NOT dir STREQUAL shell)
      vestrano_report_includes(${source_dir} ${dir} "${shell}" failures)
    endif()
  endforeach()

  if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "A folder includes a folder above it:\n${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND SOURCE_DIR)
  vestrano_check_layers(${SOURCE_DIR} "${CORE_DIRS}" "${UI_DIRS}")
endif()
