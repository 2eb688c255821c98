# Run by CPack once it has written its archives (CPACK_POST_BUILD_SCRIPTS): each archive is
# written again from the same staged tree by packaging/reproducible_archive.py, whose
# bytes depend only on the files (CPack's own carry the time of packing, the order of the
# folders on disk and the modes that the umask left).
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
    execute_process(
        COMMAND "${CPACK_VELMORA_PYTHON}" "${CPACK_VELMORA_SOURCE_DIR}/packaging/reproducible_archive.py"
                "${archive}" "${CPACK_TEMPORARY_DIRECTORY}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not write ${archive} reproducibly")
    endif()
endforeach()
