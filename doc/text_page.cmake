# cmake [-DGROFF=<groff>] -DINPUT=<file> [-DSECOND=<file>] -DOUTPUT=<file.txt> -P text_page.cmake
# With GROFF, INPUT is a manual page and is rendered as plain text in UTF-8 (no bold, no
# underline, no hyphenation), so that the examples keep their characters outside ASCII; its
# tables are then drawn with ASCII (+, - and |) and its list marks are "*", so that the text
# reads the same in Notepad, which takes it as UTF-8, and in "type" in a console of code page
# 437, which shows each byte as a character of that code page: only the few characters of the
# examples stay outside ASCII. Without GROFF, INPUT is copied, followed by SECOND after an empty
# line when it is given. Either way the lines end with CR LF.
if(GROFF)
  execute_process(COMMAND ${GROFF} -k -rHY=0 -man -t -Tutf8 -P-cbou INPUT_FILE ${INPUT}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff failed on ${INPUT}: ${errors}")
  endif()
  foreach(corner "┌" "┐" "└" "┘" "├" "┤" "┬" "┴" "┼")
    string(REPLACE "${corner}" "+" text "${text}")
  endforeach()
  string(REPLACE "─" "-" text "${text}")
  string(REPLACE "│" "|" text "${text}")
  string(REPLACE "•" "*" text "${text}")
else()
  file(READ ${INPUT} text)
  if(SECOND)
    file(READ ${SECOND} appended)
    string(APPEND text "\n" "${appended}")
  endif()
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
