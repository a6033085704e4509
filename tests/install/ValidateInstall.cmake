# Installs the build into a staging folder (DESTDIR) under the prefix /usr and checks what a desktop
# reads there: the desktop entry and the AppStream metainfo validate, the icon stands at every size, the
# modules loaded on first use are in place.
# Run by ctest with -DBUILD_DIR=… -DSTAGE=….
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(root ${STAGE}/usr)
set(id org.tessarune.Tessarune)
foreach(file bin/tessarune share/applications/${id}.desktop share/metainfo/${id}.metainfo.xml)
    if(NOT EXISTS ${root}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
# The modules loaded on first use, where the program looks for them.
foreach(module tessarune-court-page.so tessarune-text-recognition.so tessarune-pdf.so)
    file(GLOB installed ${root}/lib*/tessarune/${module} ${root}/lib*/*/tessarune/${module})
    if(NOT installed)
        message(FATAL_ERROR "not installed: ${module}")
    endif()
endforeach()
foreach(size 16 22 24 32 48 64 128 256 512)
    if(NOT EXISTS ${root}/share/icons/hicolor/${size}x${size}/apps/${id}.png)
        message(FATAL_ERROR "no ${size}×${size} icon")
    endif()
endforeach()

execute_process(COMMAND desktop-file-validate ${root}/share/applications/${id}.desktop
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
endif()
execute_process(COMMAND appstreamcli validate --no-net ${root}/share/metainfo/${id}.metainfo.xml
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${output}")
endif()
