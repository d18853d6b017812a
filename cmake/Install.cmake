# What `cmake --install` puts where (GNUInstallDirs): the program, its libraries in a
# private folder, the content, the desktop entry, icons, AppStream metadata, the man page
# and the licences. The program finds its content from its own folder, so the prefix may
# be moved.

set(gd_private_libdir ${CMAKE_INSTALL_LIBDIR}/glimmerdale)
set(gd_data_dir ${CMAKE_INSTALL_DATADIR}/glimmerdale)

file(RELATIVE_PATH gd_lib_from_program ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${gd_private_libdir})
set_target_properties(glimmerdale PROPERTIES INSTALL_RPATH "$ORIGIN/${gd_lib_from_program}")
install(TARGETS glimmerdale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(GD_SHARED)
  set_target_properties(gd_platform gd_sdl gd_game PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS gd_platform gd_sdl gd_game LIBRARY DESTINATION ${gd_private_libdir})
endif()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/content DESTINATION ${gd_data_dir})

# Icons: the game's own gem drawn at a few sizes at build time.
add_executable(glimmerdale-bake ${CMAKE_SOURCE_DIR}/tools/Bake.cpp)
target_compile_options(glimmerdale-bake PRIVATE ${GD_WARNINGS})
gd_link_game(glimmerdale-bake)
target_link_libraries(glimmerdale-bake PRIVATE gd_sdl)
set(gd_icons)
foreach(size 48 64 128 256)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tarn.glimmerdale.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND glimmerdale-bake icon ${size} ${icon}
    DEPENDS glimmerdale-bake
    COMMENT "Icon ${size}x${size}")
  list(APPEND gd_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(gd_icons ALL DEPENDS ${gd_icons})

configure_file(${CMAKE_SOURCE_DIR}/dist/tarn.glimmerdale.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/dist/tarn.glimmerdale.metainfo.xml @ONLY)
set(GD_MAN_CONTENT_DIR ${CMAKE_INSTALL_FULL_DATADIR}/glimmerdale/content)
configure_file(${CMAKE_SOURCE_DIR}/dist/glimmerdale.6.in ${CMAKE_BINARY_DIR}/dist/glimmerdale.6 @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tarn.glimmerdale.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/dist/tarn.glimmerdale.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/dist/glimmerdale.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
