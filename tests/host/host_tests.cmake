# The portable tests' sources, built for the host (tests/host) and with the
# Windows toolchain (tests/windows), where they run under Wine.
set(host_test_dir ${CMAKE_SOURCE_DIR}/tests/host)
set(host_test_sources
  fake_platform.cpp
  args_test.cpp
  entry_prefetch_test.cpp
  extraction_test.cpp
  file_system_cases_test.cpp
  install_test.cpp
  location_test.cpp
  operation_lock_test.cpp
  processes_test.cpp
  removal_after_wait_test.cpp
  removal_test.cpp
  uninstall_handoff_test.cpp
  update_test.cpp
  wizard_test.cpp
  shortcuts_test.cpp
  text_test.cpp
  winpath_test.cpp
  worker_thread_test.cpp
  zip_reader_test.cpp)
list(TRANSFORM host_test_sources PREPEND ${host_test_dir}/)
set(host_test_include_dirs ${host_test_dir} ${CMAKE_SOURCE_DIR}/tests/shared)

# make_zip_fixtures.sh FOLDER: the ZIP files of other archivers the reader is tested with.
function(add_zip_fixtures target folder)
  add_custom_command(
    OUTPUT ${folder}/infozip_deflate.zip
    COMMAND bash ${host_test_dir}/make_zip_fixtures.sh ${folder}
    DEPENDS ${host_test_dir}/make_zip_fixtures.sh
    COMMENT "Making ZIP fixtures with Info-ZIP, 7-Zip and Python")
  add_custom_target(${target} DEPENDS ${folder}/infozip_deflate.zip)
endfunction()
