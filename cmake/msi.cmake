# The Windows installer: build-win/packages/zembrako-VERSION-win64.msi, made
# by `cmake --build build-win --target msi` from the files the zip holds (the
# programs stripped, README, the samples), the icon and
# platform/win32/zembrako.wxs. wixl (Debian's msitools) builds it.
find_program(WIXL wixl)
set(msidir ${CMAKE_BINARY_DIR}/msi)
set(msi ${CMAKE_BINARY_DIR}/${CPACK_OUTPUT_FILE_PREFIX}/${ZEMBRAKO_WINDOWS_PACKAGE}.msi)

# Every file needs a component of its own: the samples are listed from the
# folder into a file that zembrako.wxs includes.
file(GLOB samples CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/samples ${PROJECT_SOURCE_DIR}/samples/*)
set(wxi "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Include>\n")
string(APPEND wxi "  <ComponentGroup Id=\"Samples\" Directory=\"SAMPLES\">\n")
foreach(f IN LISTS samples)
  string(MAKE_C_IDENTIFIER "sample_${f}" id)
  string(APPEND wxi "    <Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
                    "      <File Id=\"${id}\" Name=\"${f}\" Source=\"samples/${f}\" KeyPath=\"yes\"/>\n"
                    "    </Component>\n")
endforeach()
string(APPEND wxi "  </ComponentGroup>\n</Include>\n")
file(CONFIGURE OUTPUT ${msidir}/samples.wxi CONTENT "${wxi}")
list(TRANSFORM samples PREPEND ${PROJECT_SOURCE_DIR}/samples/)

# The shortcut's description is the desktop entry's comment.
file(STRINGS ${PROJECT_SOURCE_DIR}/platform/fltk/zembrako.desktop comment REGEX "^Comment=")
string(REPLACE "Comment=" "" comment "${comment}")

if(NOT WIXL)
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E echo "The installer needs wixl: install wixl (scripts/deps.sh installs everything)"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()
# wixl takes sources by names relative to where it runs: they are gathered
# in one folder.
set(files ${msidir}/files)
set(wxs ${PROJECT_SOURCE_DIR}/platform/win32/zembrako.wxs)
add_custom_command(OUTPUT ${msi}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${files}/samples ${CMAKE_BINARY_DIR}/${CPACK_OUTPUT_FILE_PREFIX}
  COMMAND ${CMAKE_STRIP} -o ${files}/zembrako.exe $<TARGET_FILE:zembrako>
  COMMAND ${CMAKE_STRIP} -o ${files}/zembrako-cli.exe $<TARGET_FILE:zembrako-cli>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/platform/win32/zembrako.ico
          ${PROJECT_SOURCE_DIR}/README.md ${files}
  COMMAND ${CMAKE_COMMAND} -E copy ${samples} ${files}/samples
  COMMAND ${CMAKE_COMMAND} -E chdir ${files} ${WIXL} -a x64 -I ${msidir} -o ${msi} -D Version=${PROJECT_VERSION} -D Vendor=${CPACK_PACKAGE_VENDOR}
          -D Summary=${CPACK_PACKAGE_DESCRIPTION_SUMMARY} -D Comment=${comment} ${wxs}
  DEPENDS zembrako zembrako-cli ${wxs} ${msidir}/samples.wxi ${PROJECT_SOURCE_DIR}/README.md ${samples}
  COMMENT "Making ${ZEMBRAKO_WINDOWS_PACKAGE}.msi"
  VERBATIM)
add_custom_target(msi DEPENDS ${msi})
