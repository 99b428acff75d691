# What `cmake --install` lays under the prefix. The programs go to bin/ (on Windows to the top,
# beside the README and the format pages, ready to unpack into a game directory); the manual
# pages are installed by doc/. No shop data file is ever installed: those belong to the game.
# A build with GAMEDATA_STATIC installs the static copies of the programs.

set(gamedata_programs npcmake wepmake armmake npcdump wepdump armdump gamedata-ls)
set(gamedata_installed)
foreach(program IN LISTS gamedata_programs)
  if(GAMEDATA_STATIC AND TARGET ${program}_static)
    list(APPEND gamedata_installed ${program}_static)
  elseif(TARGET ${program})
    list(APPEND gamedata_installed ${program})
  endif()
endforeach()

if(WIN32)
  install(TARGETS ${gamedata_installed} RUNTIME DESTINATION .)
else()
  install(TARGETS ${gamedata_installed} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(GLOB gamedata_documents ${PROJECT_SOURCE_DIR}/doc/*.md)
  # Beside the README as in the source tree, so that its links to doc/ lead there.
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${gamedata_documents} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The VS Code extension for Windows, which carries this build's programs: scripts/test.sh packs
# it into the build directory (editors/vscode/pack.sh win32-x64) after the build and before
# cpack, and the .zip then holds it beside the programs. A build that never packed it makes the
# .zip without it.
if(WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/gamedata-texts-win32-x64-${PROJECT_VERSION}.vsix DESTINATION .
          OPTIONAL)
endif()
