# Packages through CPack (`cpack` in the build directory): on Linux a .tar.gz and a .deb of the
# installed layout (build with GAMEDATA_STATIC, as the package preset does, so the programs run
# on any x86-64 Linux), on Windows a .zip with the programs, README.txt and the pages as text at
# its top. The version is the project's.

set(CPACK_PACKAGE_NAME "gamedata-tools")
set(CPACK_PACKAGE_VENDOR "Game data tools developers")
set(CPACK_PACKAGE_CONTACT "Game data tools developers <gamedata-tools@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Compilers and dumpers for the NPC dialogue and shop data files of an old DOS game")
set(CPACK_PACKAGE_DESCRIPTION
    "npcmake compiles npc.txt into npc.dat; wepmake and armmake update the weapon and armour
shops' data files from wep.txt and arm.txt; npcdump, wepdump and armdump turn the data files back
into the texts that rebuild them.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_SYSTEM_NAME "windows-x86_64")
  # The files stand at the top of the archive, so it unpacks straight into a game directory.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_SYSTEM_NAME "linux-x86_64")
  set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
  set(CPACK_DEBIAN_PACKAGE_SECTION "games")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
  # Statically linked programs depend on no other package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()

include(CPack)
