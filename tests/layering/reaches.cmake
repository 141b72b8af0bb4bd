# Fails when a library links, directly or through others, one it must not.
#   cmake -DGRAPH=<file> -DLIBRARY=<library> "-DREFUSED=<library> ..." -P reaches.cmake
# The graph is written as for cycles.cmake: each line a library followed
# by the libraries it links directly. Each refused library that LIBRARY
# reaches is named on standard error, in the order of REFUSED, with the
# shortest way to it, as "vd_a links vd_d: vd_a -> vd_b -> vd_d" (of two
# ways as short, the one through the library first by name).
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${GRAPH} lines)
foreach(line IN LISTS lines)
  string(REGEX REPLACE " +" ";" words "${line}")
  list(POP_FRONT words library)
  if(library)
    set(links_${library} ${words})
  endif()
endforeach()
string(REGEX REPLACE "[ ;]+" ";" refused "${REFUSED}")

# Breadth first, the links of each library taken by name: the first way
# found to a library is a shortest one.
set(way_${LIBRARY} ${LIBRARY})
set(reached ${LIBRARY})
set(queue ${LIBRARY})
while(queue)
  list(POP_FRONT queue library)
  set(links ${links_${library}})
  list(SORT links)
  foreach(link IN LISTS links)
    if(NOT link IN_LIST reached)
      list(APPEND reached ${link})
      list(APPEND queue ${link})
      set(way_${link} ${way_${library}} ${link})
    endif()
  endforeach()
endwhile()

set(failed FALSE)
foreach(library IN LISTS refused)
  if(library IN_LIST reached)
    list(JOIN way_${library} " -> " way)
    message(NOTICE "${LIBRARY} links ${library}: ${way}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${LIBRARY} links libraries it must not")
endif()
