# One manual page from its scdoc source, compressed as Debian wants it:
#   cmake -DSCDOC=... -DGZIP=... -DSOURCE=x.1.scd -DROFF=out/x.1 -DDATE=YYYY-MM-DD -P manual_page.cmake
# makes out/x.1.gz. The page is dated the release's day, not the build's, so that
# the same sources always give the same page.
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_VARIABLE roff
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "scdoc rejected ${SOURCE}")
endif()
string(REGEX REPLACE "(\n\\.TH \"[^\"]*\" \"[^\"]*\") \"[^\"]*\"" "\\1 \"${DATE}\"" roff "${roff}")
file(WRITE ${ROFF} "${roff}")
execute_process(COMMAND ${GZIP} -9nf ${ROFF} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${ROFF}")
endif()
