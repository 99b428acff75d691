# The web folder in the packages: what the web preset builds into build/web/site (the module's
# gamedata.mjs, gamedata.js and gamedata.wasm, and the page beside them), under
# share/gamedata-tools/web, or web\ at the top of the Windows package. The web preset is a build
# of its own (emscripten), made before this one is configured; without its folder the packages
# go without the page.
set(GAMEDATA_WEB_FOLDER "${PROJECT_SOURCE_DIR}/build/web/site"
    CACHE PATH "The web preset's folder of static files, for the packages")
if(EXISTS "${GAMEDATA_WEB_FOLDER}/gamedata.js")
  if(WIN32)
    install(DIRECTORY ${GAMEDATA_WEB_FOLDER}/ DESTINATION web)
  else()
    install(DIRECTORY ${GAMEDATA_WEB_FOLDER}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/gamedata-tools/web)
  endif()
else()
  message(STATUS "No web folder in ${GAMEDATA_WEB_FOLDER} (the web preset builds it): "
                 "the packages go without it")
endif()
