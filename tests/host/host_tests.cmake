# The portable tests' sources, built for the host (tests/host) and with the
# Windows toolchain (tests/windows), where they run under Wine.
set(host_test_dir ${CMAKE_SOURCE_DIR}/tests/host)
set(host_test_sources
  fake_platform.cpp
  args_test.cpp
  entry_prefetch_test.cpp
  extraction_test.cpp
  file_system_cases_test.cpp
  install_folder_test.cpp
  install_test.cpp
  location_test.cpp
  names_test.cpp
  operation_lock_test.cpp
  processes_test.cpp
  removal_after_wait_test.cpp
  interrupted_update_test.cpp
  removal_progress_test.cpp
  removal_test.cpp
  removal_walks_test.cpp
  update_walks_test.cpp
  folder_listings_test.cpp
  running_uninstaller_test.cpp
  uninstall_handoff_test.cpp
  update_test.cpp
  update_by_listing_test.cpp
  what_stands_test.cpp
  write_only_changes_test.cpp
  wizard_test.cpp
  shortcuts_test.cpp
  text_test.cpp
  winpath_test.cpp
  worker_thread_test.cpp
  zip_reader_test.cpp)
list(TRANSFORM host_test_sources PREPEND ${host_test_dir}/)
set(host_test_include_dirs ${host_test_dir} ${CMAKE_SOURCE_DIR}/tests/shared ${CMAKE_BINARY_DIR}/generated-tests)

# The name cases the build's payload check is tested with too, compiled in, so
# that the tests need no file of the source tree where they run (under Wine).
set(name_cases_file ${CMAKE_SOURCE_DIR}/tests/shared/name_cases.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${name_cases_file})
file(READ ${name_cases_file} NAME_CASES_TEXT)
configure_file(${CMAKE_SOURCE_DIR}/tests/shared/name_cases.h.in ${CMAKE_BINARY_DIR}/generated-tests/name_cases.h @ONLY)

# make_zip_fixtures.sh FOLDER: the ZIP files of other archivers the reader is tested with.
function(add_zip_fixtures target folder)
  add_custom_command(
    OUTPUT ${folder}/infozip_deflate.zip
    COMMAND bash ${host_test_dir}/make_zip_fixtures.sh ${folder}
    DEPENDS ${host_test_dir}/make_zip_fixtures.sh
    COMMENT "Making ZIP fixtures with Info-ZIP, 7-Zip and Python")
  add_custom_target(${target} DEPENDS ${folder}/infozip_deflate.zip)
endfunction()
