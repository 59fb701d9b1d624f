# The Windows side: the Win32 layer, the stand-in application, the payload and
# the setup executable itself.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
# Static, reproducible executables: no MinGW DLLs beside them, no time stamps.
set(vantrel_link_options -static -static-libgcc -static-libstdc++ -municode -Wl,--no-insert-timestamp -s)
# Unused data and the few sections no .pdata entry keeps are dropped; the
# functions are dropped by link-time optimisation (see CMakeLists.txt).
list(APPEND vantrel_link_options -Wl,--gc-sections)

add_library(vantrel_win32 STATIC
  src/os/win32/dll/kernel32.cpp
  src/os/win32/monitor_win32.cpp
  src/os/win32/dll/ole32.cpp
  src/os/win32/dll/shell32.cpp
  src/os/win32/late_binding.cpp
  src/os/win32/wide.cpp
  src/os/win32/win32_file_system.cpp
  src/os/win32/win32_program_images.cpp
  src/os/win32/win32_shell_links.cpp
  src/os/win32/win32_session_objects.cpp
  src/os/win32/win32_system.cpp
  src/os/win32/worker_thread_win32.cpp)
target_link_libraries(vantrel_win32 PUBLIC vantrel_core)
# The portable engine's Monitor and worker thread are implemented here on Windows.
target_link_libraries(vantrel_install PUBLIC vantrel_win32)
target_compile_definitions(vantrel_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# The stand-in application that the sample payload carries.
add_executable(VantrelApp WIN32 payload/app/vantrel_app.cpp)
set_target_properties(VantrelApp PROPERTIES OUTPUT_NAME Vantrel RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
target_compile_definitions(VantrelApp PRIVATE UNICODE _UNICODE)
target_link_options(VantrelApp PRIVATE ${vantrel_link_options})

# The payload archive: the sample (payload/files plus the stand-in), a folder, or a ZIP as is.
set(payload_zip ${CMAKE_BINARY_DIR}/payload.zip)
set(packer ${CMAKE_SOURCE_DIR}/tools/pack_payload.py)
# Refuses an archive that cannot make an installation (no Vantrel.exe, entries sharing data).
set(payload_check ${CMAKE_SOURCE_DIR}/tools/check_payload.py)
if(VANTREL_PAYLOAD STREQUAL "")
  file(GLOB_RECURSE sample_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/payload/files/*)
  add_custom_command(
    OUTPUT ${payload_zip}
    COMMAND ${Python3_EXECUTABLE} ${packer} ${payload_zip} ${CMAKE_SOURCE_DIR}/payload/files
            --add Vantrel.exe=$<TARGET_FILE:VantrelApp>
    COMMAND ${Python3_EXECUTABLE} ${payload_check} ${payload_zip}
    DEPENDS ${packer} ${payload_check} ${sample_files} VantrelApp
    COMMENT "Packing the sample payload")
elseif(IS_DIRECTORY "${VANTREL_PAYLOAD}")
  file(GLOB_RECURSE payload_files CONFIGURE_DEPENDS "${VANTREL_PAYLOAD}/*")
  add_custom_command(
    OUTPUT ${payload_zip}
    COMMAND ${Python3_EXECUTABLE} ${packer} ${payload_zip} ${VANTREL_PAYLOAD}
    COMMAND ${Python3_EXECUTABLE} ${payload_check} ${payload_zip}
    DEPENDS ${packer} ${payload_check} ${payload_files}
    COMMENT "Packing the payload folder ${VANTREL_PAYLOAD}")
elseif(EXISTS "${VANTREL_PAYLOAD}" AND VANTREL_PAYLOAD MATCHES "\\.[zZ][iI][pP]$")
  add_custom_command(
    OUTPUT ${payload_zip}
    COMMAND ${CMAKE_COMMAND} -E copy ${VANTREL_PAYLOAD} ${payload_zip}
    COMMAND ${Python3_EXECUTABLE} ${payload_check} ${payload_zip}
    DEPENDS ${VANTREL_PAYLOAD} ${payload_check}
    COMMENT "Taking the payload archive ${VANTREL_PAYLOAD} as is")
else()
  message(FATAL_ERROR "VANTREL_PAYLOAD must be a folder or an existing .zip file: ${VANTREL_PAYLOAD}")
endif()
add_custom_target(payload DEPENDS ${payload_zip})

set(payload_rc ${CMAKE_BINARY_DIR}/generated/payload.rc)
file(WRITE ${payload_rc}.in "PAYLOAD RCDATA \"@payload_zip@\"\n")
configure_file(${payload_rc}.in ${payload_rc} @ONLY)
set_source_files_properties(${payload_rc} PROPERTIES OBJECT_DEPENDS ${payload_zip})

# Manifest, icon and version block.
set(icon ${CMAKE_BINARY_DIR}/generated/vantrel.ico)
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_icon.py ${icon}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icon.py
  COMMENT "Drawing the setup icon")
add_custom_target(setup_icon DEPENDS ${icon})
# The manifest and the version block carry VANTREL_VERSION (cmake/version.cmake).
# The manifest's identity comes from product.h, where the update that checks it reads it too.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/install/rules/product.h identity_line REGEX "kSetupIdentity = ")
string(REGEX REPLACE ".*kSetupIdentity = \"([^\"]+)\".*" "\\1" VANTREL_SETUP_IDENTITY "${identity_line}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/install/rules/product.h)
configure_file(${CMAKE_SOURCE_DIR}/resources/setup.manifest.in ${CMAKE_BINARY_DIR}/generated/setup.manifest @ONLY)
set(setup_rc ${CMAKE_SOURCE_DIR}/resources/setup.rc)
set_source_files_properties(${setup_rc} PROPERTIES
  OBJECT_DEPENDS "${icon};${CMAKE_BINARY_DIR}/generated/setup.manifest;${CMAKE_BINARY_DIR}/generated/version.h"
  COMPILE_OPTIONS "-I${CMAKE_BINARY_DIR}/generated;-I${CMAKE_SOURCE_DIR}/resources")

add_library(vantrel_ui STATIC
  src/ui/bindings.cpp
  src/ui/removal_window.cpp
  src/ui/text_calls.cpp
  src/ui/window_kit.cpp
  src/ui/wizard_window.cpp)
target_link_libraries(vantrel_ui PUBLIC vantrel_wizard vantrel_win32)

add_executable(VantrelSetup WIN32 src/app/main.cpp src/app/lean_runtime.cpp src/app/payload_resource.cpp ${payload_rc}
                                  ${setup_rc})
add_dependencies(VantrelSetup setup_icon)
add_dependencies(VantrelSetup payload)
set_target_properties(VantrelSetup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(VantrelSetup PRIVATE vantrel_app vantrel_wizard vantrel_ui vantrel_win32)
target_link_options(VantrelSetup PRIVATE ${vantrel_link_options})
# Without MinGW's pthread library, which the compiler's posix thread model
# links by default: the setup's threads, locks and one-time initialisation are
# the system's own (src/os/win32), and the library would add about 26 KiB.
# Whatever brings it back (std::thread, std::mutex, std::call_once,
# thread_local, a function-local static that needs a guard, the exception
# runtime) fails the link with undefined pthread_* symbols.
target_link_options(VantrelSetup PRIVATE -no-pthread)
# The linker's map of the setup, for tools/own_weight.py (scripts/weight):
# where the setup's own weight goes, per library and object.
set(VANTREL_LINK_MAP "" CACHE FILEPATH "Write the linker's map of VantrelSetup.exe to this file")
if(VANTREL_LINK_MAP)
  target_link_options(VantrelSetup PRIVATE "-Wl,-Map=${VANTREL_LINK_MAP}")
endif()
# The payload's section starts on a page boundary of the file, so that Wine maps
# it instead of reading it into private memory at start-up.
add_custom_command(TARGET VantrelSetup POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/page_align_resources.py $<TARGET_FILE:VantrelSetup>
  VERBATIM)
# Windows does not load images of 2 GiB or more, while Wine does: a setup too
# large to start is refused here, since no test run would show it.
add_custom_command(TARGET VantrelSetup POST_BUILD
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_image_size.py $<TARGET_FILE:VantrelSetup>
  VERBATIM)

# Authenticode, after every other step that changes the file. The password is
# taken from VANTREL_SIGN_PASSWORD at build time, never from the cache.
set(VANTREL_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file to sign VantrelSetup.exe with (password in VANTREL_SIGN_PASSWORD)")
set(VANTREL_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server for the signature (optional)")
if(VANTREL_SIGN_PKCS12)
  set(timestamp_option)
  if(VANTREL_SIGN_TIMESTAMP_URL)
    set(timestamp_option --timestamp ${VANTREL_SIGN_TIMESTAMP_URL})
  endif()
  add_custom_command(TARGET VantrelSetup POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/sign_setup.py $<TARGET_FILE:VantrelSetup>
            ${VANTREL_SIGN_PKCS12} ${timestamp_option}
    VERBATIM)
endif()
