# The Windows executables, built with MinGW-w64: the program, ombrix.exe, and
# the screensaver, ombrix.scr; GUI programs entered through SFML's WinMain,
# linked statically (SFML, the C++ runtime and all) so that they need no DLL
# beyond Windows' own, carrying the program's icon, application manifest and
# version information as resources; and the zip Windows users download.
# Included from the top directory, where the ombrix target is made, so that
# the target sees the icon drawn here.

# The icon is drawn by the CPU model, as on Linux, by the icon tool
# (data/icon.cpp) built for the build machine: a cross build cannot run a
# tool of its own. scripts/windows.sh builds it first.
set(OMBRIX_ICON_TOOL "" CACHE FILEPATH "ombrix_icon built for the build machine")
if(NOT OMBRIX_ICON_TOOL)
  message(FATAL_ERROR "Set OMBRIX_ICON_TOOL to the icon tool built natively "
                      "(cmake --build NATIVE_BUILD --target ombrix_icon), as scripts/windows.sh does")
endif()
set(icon ${CMAKE_BINARY_DIR}/windows/ombrix.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND ${OMBRIX_ICON_TOOL} ${OMBRIX_ICON_TIME} 16 24 32 48 64 256 ${icon}
  DEPENDS ${OMBRIX_ICON_TOOL}
  COMMENT "Drawing the Windows icon"
  VERBATIM)

enable_language(RC)
set(windows_dir ${CMAKE_CURRENT_LIST_DIR})
set(manifest ${windows_dir}/ombrix.manifest)
# Makes `target` a static GUI program named `filename` with the icon, the
# manifest (windows/ombrix.manifest) and the version information, which
# describes it as `description`.
function(ombrix_windows_program target filename description)
  target_link_libraries(${target} PRIVATE SFML::Main)
  target_link_options(${target} PRIVATE -static)
  set(resources ${CMAKE_BINARY_DIR}/windows/${filename}.rc)
  configure_file(${windows_dir}/ombrix.rc.in ${resources} @ONLY)
  target_sources(${target} PRIVATE ${resources})
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS "${icon};${manifest}")
endfunction()

ombrix_windows_program(ombrix ombrix.exe "${PROJECT_DESCRIPTION}")
target_sources(ombrix PRIVATE ${windows_dir}/corner_move.cpp)

# The screensaver. What it asks of Windows beyond SFML (the preview's child
# window, the message box) is a library of its own, which a test program
# links too.
add_library(ombrix_scr_win32 STATIC ${windows_dir}/scr_win32.cpp)
target_link_libraries(ombrix_scr_win32 PUBLIC SFML::Graphics gdi32 user32)
add_executable(ombrix_scr WIN32 ${windows_dir}/scr.cpp ${windows_dir}/scr.rc)
set_target_properties(ombrix_scr PROPERTIES OUTPUT_NAME ombrix SUFFIX .scr)
target_link_libraries(ombrix_scr PRIVATE ombrix_scr_win32)
ombrix_windows_program(ombrix_scr ombrix.scr "Ombrix Set screensaver")

# The Windows programs that the tests under Wine run beside these.
option(BUILD_TESTING "Build the Windows programs the tests under Wine use" OFF)
if(BUILD_TESTING)
  add_subdirectory(tests/windows)
endif()

# `cpack` in the build directory writes ombrix-VERSION-win64.zip: a folder
# with the executables, as built, and a note for Windows users; not SFML's
# headers and libraries, which SFML's own rules install.
install(TARGETS ombrix ombrix_scr RUNTIME DESTINATION . COMPONENT program)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/windows/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/windows/README.txt DESTINATION . COMPONENT program)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ombrix-${PROJECT_VERSION}-win64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
