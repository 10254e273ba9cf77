# The fake NeoForge Maven (neoforge_maven.cpp): its Java programs (the processors, the processor
# library, the loader's launch class) compiled when javac is there, and the service's source.
file(GLOB_RECURSE FAKEWORLD_NEOFORGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/java/*.java)
set(FAKEWORLD_NEOFORGE_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/neoforge-classes)
if(FAKEWORLD_JAVAC)
  add_custom_command(
    OUTPUT ${FAKEWORLD_NEOFORGE_CLASSES}.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${FAKEWORLD_NEOFORGE_CLASSES}
    COMMAND ${FAKEWORLD_JAVAC} --release 8 -nowarn -Xlint:-options -d ${FAKEWORLD_NEOFORGE_CLASSES}
            ${FAKEWORLD_NEOFORGE_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E touch ${FAKEWORLD_NEOFORGE_CLASSES}.stamp
    DEPENDS ${FAKEWORLD_NEOFORGE_SOURCES}
    COMMENT "Compiling the fake NeoForge installer's Java programs"
    VERBATIM)
  add_custom_target(fakeworld_neoforge_classes DEPENDS ${FAKEWORLD_NEOFORGE_CLASSES}.stamp)
  add_dependencies(fakeworld fakeworld_neoforge_classes)
else()
  set(FAKEWORLD_NEOFORGE_CLASSES "")
endif()
target_sources(fakeworld PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/neoforge_maven.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/neoforge_maven.cpp PROPERTIES
  COMPILE_DEFINITIONS "FAKEWORLD_NEOFORGE_CLASSES=\"${FAKEWORLD_NEOFORGE_CLASSES}\"")
