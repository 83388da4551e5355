# zembrako_version_resource(TARGET DESCRIPTION): gives a Windows program a
# version resource with the project's version (the one in the top
# CMakeLists), its file name and DESCRIPTION.
function(zembrako_version_resource target description)
  set(exe ${target}.exe)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
endfunction()
