# Seeds for each fuzz target from our own content, and the regression
# inputs that are made rather than committed (too big, or cut from the
# built font). Existing corpus files are kept: a corpus only grows.
foreach(t particle_file image font settings input_script)
  file(MAKE_DIRECTORY ${CORPUS_DIR}/${t} ${REGRESSION_DIR}/${t})
endforeach()

file(GLOB plists ${ASSET_DIR}/*.plist)
file(COPY ${plists} DESTINATION ${CORPUS_DIR}/particle_file)
file(COPY ${SEED_DIR}/particle_file/ DESTINATION ${CORPUS_DIR}/particle_file)

# The small pictures: the decoder's paths are the same, and small inputs
# fuzz many times faster.
file(GLOB pngs ${ASSET_DIR}/*.png)
foreach(png IN LISTS pngs)
  file(SIZE ${png} size)
  if(size LESS 12000)
    file(COPY ${png} DESTINATION ${CORPUS_DIR}/image)
  endif()
endforeach()

file(COPY ${ASSET_DIR}/teddybear.ttf DESTINATION ${CORPUS_DIR}/font)
file(COPY ${SEED_DIR}/settings/ DESTINATION ${CORPUS_DIR}/settings)
file(GLOB scripts ${SCRIPT_DIR}/*.txt ${SEED_DIR}/input_script/*.txt)
file(COPY ${scripts} DESTINATION ${CORPUS_DIR}/input_script)

# Regressions: the committed ones, the font cut short twice, and
# a particle file nested 100,000 levels deep.
file(COPY ${REGRESSION_SRC}/ DESTINATION ${REGRESSION_DIR})
file(SIZE ${ASSET_DIR}/teddybear.ttf fontsize)
math(EXPR half "${fontsize} / 2")
foreach(cut 20000 ${half})
  execute_process(COMMAND head -c ${cut} ${ASSET_DIR}/teddybear.ttf
    OUTPUT_FILE ${REGRESSION_DIR}/font/truncated-${cut}.ttf COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(REPEAT "<array>" 100000 open)
string(REPEAT "</array>" 100000 close)
file(WRITE ${REGRESSION_DIR}/particle_file/deep-100000.plist "<plist>${open}${close}</plist>\n")
