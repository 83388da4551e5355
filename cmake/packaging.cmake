# The packages, made by cpack from a build: a Debian package on Linux, a zip
# on Windows. Both carry the programs, README and the samples; the Debian one
# also the desktop entry, the icon and the Poser file types (installed by
# platform/fltk/). The Windows build also makes an installer, an MSI built by
# wixl (the target msi). The version is the project's.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${ZEMBRAKO_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${ZEMBRAKO_DOCDIR}/samples)

set(CPACK_PACKAGE_NAME zembrako)
set(CPACK_PACKAGE_VENDOR ZEMBRAKO)
set(CPACK_PACKAGE_CONTACT "ZEMBRAKO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Poser male head vertex-order converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads a Wavefront OBJ file, tells whether its Poser male head has the Business Man's or the Nude Man's vertex order, draws it, and writes the mesh with the head in the order asked for. With zembrako-cli, the command-line companion.")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(ZEMBRAKO_WINDOWS_PACKAGE zembrako-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_FILE_NAME ${ZEMBRAKO_WINDOWS_PACKAGE})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # The libraries the programs link, found by dpkg-shlibdeps: the FLTK runtime and what it stands on.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/msi.cmake)
endif()
