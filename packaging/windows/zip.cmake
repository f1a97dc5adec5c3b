# Run by cpack (the External generator) on the staged files: writes the Windows zip with
# make_zip.py, which fixes order, times, modes and owners where CPack's own zip keeps the builder's.
set(zip ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
execute_process(COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/make_zip.py ${zip}
                        ${CPACK_TEMPORARY_DIRECTORY}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "make_zip.py could not write ${zip}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip})
