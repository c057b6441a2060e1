# Run by CPack on the staged files before it packages them: removes the .comment and .note
# sections from every ELF file, as Debian's own packaging does.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
    if(IS_SYMLINK "${file}")
        continue()
    endif()
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(
            COMMAND "${CPACK_OSTRAKE_STRIP}" --remove-section=.comment --remove-section=.note
                    "${file}"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "Could not strip the sections of ${file}")
        endif()
    endif()
endforeach()
