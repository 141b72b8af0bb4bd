# Fails when a source includes a path with a ".." part. The include paths
# keep each folder to what it links, but a quoted include is first looked
# up beside the including file, so "../../host/device/wire.h" from
# component/dtm would reach past them; every include is spelled from the
# tree's root instead.
#   cmake -DROOT=<tree> -P includes.cmake
# Reads the sources and headers below the tree's source folders (those of
# them that ROOT holds). Each such include is named on standard error as
# "<file>:<line>: #include <path> climbs out of its folder", the files by
# name, and the lines in order.
cmake_minimum_required(VERSION 3.20)
set(folders platform component host tests bench)
set(files "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp
         ${ROOT}/${folder}/*.cpp.in)
    list(APPEND files ${found})
  endif()
endforeach()
list(SORT files)

set(include_line "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]*[>\"])")
set(failed FALSE)
foreach(file IN LISTS files)
  file(STRINGS ${ROOT}/${file} includes REGEX "${include_line}")
  set(climbing "")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "${include_line}" ignored "${line}")
    set(spelled "${CMAKE_MATCH_1}")
    if(spelled MATCHES "^.(.*/)?\\.\\.(/.*)?.$")
      list(APPEND climbing "${line}")
    endif()
  endforeach()
  if(NOT climbing)
    continue()
  endif()
  # The line numbers, found only for a file that holds such an include:
  # each include is looked for after the one before it.
  file(READ ${ROOT}/${file} text)
  set(offset 0)
  foreach(line IN LISTS climbing)
    string(SUBSTRING "${text}" ${offset} -1 rest)
    string(FIND "${rest}" "${line}" at)
    math(EXPR at "${offset} + ${at}")
    string(SUBSTRING "${text}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks number)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    math(EXPR offset "${at} + ${length}")
    string(REGEX MATCH "${include_line}" ignored "${line}")
    message(NOTICE "${file}:${number}: #include ${CMAKE_MATCH_1} climbs out of its folder")
    set(failed TRUE)
  endforeach()
endforeach()

if(failed)
  message(FATAL_ERROR "includes climb out of their folders")
endif()
