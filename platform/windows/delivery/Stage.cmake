# cmake -DSTAGE=<folder> -DEXE=<zek-panel.exe> -DFILES=<a;b> -DNOTICE_HEAD=<file>
#       -DNOTICE_TAIL=<file> -P Stage.cmake
# Gathers what an operator gets, the same for the installer and the zip, and sets
# every file's time to SOURCE_DATE_EPOCH (or 1980-01-01) so both come out the same
# from the same sources.
cmake_minimum_required(VERSION 3.25)
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch 315532800)
endif()
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${EXE} ${FILES} DESTINATION ${STAGE})
file(READ ${NOTICE_HEAD} head)
file(READ ${NOTICE_TAIL} tail)
file(WRITE ${STAGE}/NOTICE.txt "${head}${tail}")
file(GLOB staged ${STAGE}/*)
foreach(f IN LISTS staged ITEMS ${STAGE})
  execute_process(COMMAND touch -h -d @${epoch} ${f} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
