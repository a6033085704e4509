# Every folder under src/ becomes one library whose sources are the files found there, so a new
# class needs no edit here. DeliveryStore's feature files belong to the store library wherever they sit.

function(_tessarune_add target)
    set(sources ${${target}_FILES})
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARGN})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE ${ARGN})
    endif()
endfunction()

macro(_tessarune_glob target folder)
    file(GLOB_RECURSE ${target}_FILES CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
    # A `…Module.cpp` is the entry point of a module loaded on first use, built with that module alone.
    list(FILTER ${target}_FILES EXCLUDE REGEX "/[^/]*Module\\.cpp$")
endmacro()

function(tessarune_platform name)
    _tessarune_glob(tessarune_platform_${name} src/platform/${name})
    _tessarune_add(tessarune_platform_${name} ${ARGN})
endfunction()

function(tessarune_module name)
    _tessarune_glob(tessarune_${name} src/${name})
    list(FILTER tessarune_${name}_FILES EXCLUDE REGEX "/DeliveryStore[^/]*\\.(cpp|h)$")
    _tessarune_add(tessarune_${name} ${ARGN})
endfunction()

function(tessarune_store_module name)
    file(GLOB_RECURSE tessarune_${name}_FILES CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/store/*.cpp ${PROJECT_SOURCE_DIR}/src/store/*.h
        ${PROJECT_SOURCE_DIR}/src/*/DeliveryStore*.cpp ${PROJECT_SOURCE_DIR}/src/*/DeliveryStore*.h)
    list(REMOVE_DUPLICATES tessarune_${name}_FILES)
    _tessarune_add(tessarune_${name} ${ARGN})
endfunction()

# A library of the files directly in one folder (sub-folders are libraries of their own); the
# application's entry point stays out of it.
function(tessarune_folder_library target folder)
    file(GLOB ${target}_FILES CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.qrc)
    list(FILTER ${target}_FILES EXCLUDE REGEX "/src/app/main\\.cpp$")
    _tessarune_add(${target} ${ARGN})
endfunction()

# One test executable per folder under tests/, sharing the runner in tests/common.
function(tessarune_test_suite name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" name ${name})
    add_executable(tests_${name} ${sources})
    target_link_libraries(tests_${name} PRIVATE tessarune_test_common ${ARGN})
    gtest_discover_tests(tests_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()

# Every target defined in `folder` and the folders below it.
function(_tessarune_targets_below folder result)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        _tessarune_targets_below(${subfolder} below)
        list(APPEND targets ${below})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# Links `library` into every program of the build.
function(tessarune_link_into_programs library)
    _tessarune_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_libraries(${target} PRIVATE ${library})
        endif()
    endforeach()
endfunction()

# The modules loaded on first use are built into the build folder, beside the program. Every other folder
# of the build that holds a program (tests, benchmarks, tools) gets links to them, so those programs find
# the modules beside themselves, as the program does.
function(tessarune_link_modules_beside_programs)
    _tessarune_targets_below(${PROJECT_SOURCE_DIR} targets)
    set(modules)
    set(folders)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(folder ${target} BINARY_DIR)
        get_target_property(module_folder ${target} LIBRARY_OUTPUT_DIRECTORY)
        if(type STREQUAL "MODULE_LIBRARY" AND module_folder STREQUAL CMAKE_BINARY_DIR)
            get_target_property(name ${target} OUTPUT_NAME)
            list(APPEND modules ${name}${CMAKE_SHARED_MODULE_SUFFIX})
        elseif(type STREQUAL "EXECUTABLE" AND NOT folder STREQUAL CMAKE_BINARY_DIR)
            list(APPEND folders ${folder})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder IN LISTS folders)
        file(RELATIVE_PATH up ${folder} ${CMAKE_BINARY_DIR})
        foreach(module IN LISTS modules)
            cmake_path(APPEND up ${module} OUTPUT_VARIABLE link_target)
            file(CREATE_LINK ${link_target} ${folder}/${module} SYMBOLIC)
        endforeach()
    endforeach()
endfunction()
