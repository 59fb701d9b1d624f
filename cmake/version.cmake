# The product's version: set once, at configure time, and written from here
# into the program (registry, wizard heading), the version block and the
# manifest. Windows keeps versions as four 16-bit numbers, so that is what a
# version may be: one to four dot-separated numbers, each at most 65535.
set(VANTREL_VERSION "1.0.0" CACHE STRING "The product's version: one to four dot-separated numbers of at most 65535")

if(NOT VANTREL_VERSION MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
  message(FATAL_ERROR "VANTREL_VERSION must be one to four dot-separated numbers of at most 65535: '${VANTREL_VERSION}'")
endif()
string(REPLACE "." ";" vantrel_version_parts "${VANTREL_VERSION}")
set(vantrel_version_numbers)
foreach(part IN LISTS vantrel_version_parts)
  # Compared as text first: math() would overflow on very long numbers.
  string(REGEX REPLACE "^0+([0-9])" "\\1" number "${part}")
  string(LENGTH "${number}" digits)
  if(digits GREATER 5 OR number GREATER 65535)
    message(FATAL_ERROR "VANTREL_VERSION must be one to four dot-separated numbers of at most 65535: '${VANTREL_VERSION}'")
  endif()
  # Without leading zeros, which the resource compiler would read as octal.
  list(APPEND vantrel_version_numbers ${number})
endforeach()
# The numeric form of the version block and the manifest: padded to four numbers.
list(LENGTH vantrel_version_numbers count)
while(count LESS 4)
  list(APPEND vantrel_version_numbers 0)
  list(LENGTH vantrel_version_numbers count)
endwhile()
list(JOIN vantrel_version_numbers "," VANTREL_VERSION_COMMAS)
list(JOIN vantrel_version_numbers "." VANTREL_VERSION_FOUR)
configure_file(${CMAKE_SOURCE_DIR}/src/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
