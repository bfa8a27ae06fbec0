# cmake -DSTAGE=<folder> -DFILES=<a;b> -DGUIDE_IMAGES=<a.png;b.png> -DEXAMPLES=<x.txt;y.txt>
#       -DNOTICE_HEAD=<file> -DNOTICE_TAIL=<file> -P Stage.cmake
# Gathers what an operator gets, the same for the installer and the zip: FILES
# at the top, GUIDE_IMAGES under guide-images/ (where the guides show them from), EXAMPLES under examples/ with CR LF line ends (operators open them
# in Notepad; the script loader reads both), NOTICE.txt. Every file's time is
# set to SOURCE_DATE_EPOCH (or 1980-01-01) so both come out the same from the
# same sources.
cmake_minimum_required(VERSION 3.25)
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch 315532800)
endif()
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE} ${STAGE}/examples ${STAGE}/guide-images)
file(COPY ${FILES} DESTINATION ${STAGE})
file(COPY ${GUIDE_IMAGES} DESTINATION ${STAGE}/guide-images)
foreach(example IN LISTS EXAMPLES)
  get_filename_component(name ${example} NAME)
  # Byte-wise, so the text's encoding never matters: every byte as \xNN (which
  # keeps the matches on byte boundaries), CR LF and lone LF both to CR LF, and
  # printf writes the bytes back.
  file(READ ${example} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  string(REPLACE "\\x0d\\x0a" "\\x0a" bytes "${bytes}")
  string(REPLACE "\\x0a" "\\x0d\\x0a" bytes "${bytes}")
  execute_process(COMMAND printf "${bytes}" OUTPUT_FILE ${STAGE}/examples/${name}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(READ ${NOTICE_HEAD} head)
file(READ ${NOTICE_TAIL} tail)
file(WRITE ${STAGE}/NOTICE.txt "${head}${tail}")
file(GLOB_RECURSE staged LIST_DIRECTORIES true ${STAGE}/*)
foreach(f IN LISTS staged ITEMS ${STAGE})
  execute_process(COMMAND touch -h -d @${epoch} ${f} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
