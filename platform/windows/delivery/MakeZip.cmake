# cmake -DSTAGE=<folder> -DZIP=<file.zip> -DZIP_PROGRAM=<zip> -P MakeZip.cmake
# The staged folder as a zip whose bytes depend on the files alone: every file
# and folder named one by one (so folders are entries of their own) in sorted
# order, no extra fields (zip -X) and times read as UTC, the files' times having
# been fixed by Stage.cmake.
cmake_minimum_required(VERSION 3.25)
get_filename_component(parent ${STAGE} DIRECTORY)
get_filename_component(top ${STAGE} NAME)
file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${parent} ${STAGE}/*)
list(SORT files)
file(REMOVE ${ZIP})
set(ENV{TZ} UTC)
execute_process(COMMAND ${ZIP_PROGRAM} -X -q -9 ${ZIP} ${top}/ ${files}
                WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
