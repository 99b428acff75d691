# nlohmann-json (Debian's nlohmann-json3-dev, header only), for the JSON findings of the tools and
# the messages of the language server: the target nlohmann_json_headers. A cross build reaches the
# headers of the build machine through a directory that holds only them, never through the whole
# of the build machine's include directory, so that every other header stays the target's.
find_path(GAMEDATA_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT GAMEDATA_NLOHMANN_JSON_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (package nlohmann-json3-dev)")
endif()
set(gamedata_json_include ${CMAKE_BINARY_DIR}/json_include)
file(MAKE_DIRECTORY ${gamedata_json_include})
file(CREATE_LINK ${GAMEDATA_NLOHMANN_JSON_DIR}/nlohmann ${gamedata_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json_headers INTERFACE)
target_include_directories(nlohmann_json_headers SYSTEM INTERFACE ${gamedata_json_include})
