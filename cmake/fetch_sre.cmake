# Brings Speech Rule Engine, which speaks the books' formulas, and the two
# libraries it reads MathML with, from the npm registry through npm itself:
# each package at a pinned version, refused unless its archive has the
# SHA-512 recorded here. Only what the program runs is laid out in DEST: the
# engine, its Italian and English rules (with the base ones they build on),
# the XML parser and the XPath library, and their licences.
#
# COPYRIGHT_IN, the program's own copyright file, is written to COPYRIGHT with
# the packages' licences after it.
#
#   cmake -DDEST=FOLDER -DDOWNLOADS=FOLDER -DNPM=npm -DCOPYRIGHT_IN=FILE -DCOPYRIGHT=FILE -P cmake/fetch_sre.cmake
cmake_minimum_required(VERSION 3.25)
foreach(required DEST DOWNLOADS NPM COPYRIGHT_IN COPYRIGHT)
  if(NOT ${required})
    message(FATAL_ERROR "fetch_sre.cmake: ${required} is not set")
  endif()
endforeach()

# name, version, SHA-512 of the archive, the archive's file name
set(packages
  "speech-rule-engine|4.1.5|371e1de3809ad05438bdef564bc25aeb0db3908f6aec9bc7d7ede723dce1e1a53fbc80974d95b3cd8478332611924ff9bdc17b38c9308d8917deaadf6a17ce82|speech-rule-engine-4.1.5.tgz"
  "@xmldom/xmldom|0.9.12|e405e3adc302953af23def4b819af2829075963eecd12f44d3e5be0076952805721da9da7caf3a88f4af1b9c47552a7f8c2f951f5517bb44c0126636efdc47ec|xmldom-xmldom-0.9.12.tgz"
  "wicked-good-xpath|1.3.0|19df7e4d49f99d77708ff845b0f571e5cb871e2179070b9cdf48d9e3eae89c5d6a1cae4eec70f4b20997592120c0aaae4f70a52e828f55b3baa86c15c0bcef03|wicked-good-xpath-1.3.0.tgz")

file(MAKE_DIRECTORY ${DOWNLOADS})
foreach(entry ${packages})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 version)
  list(GET fields 2 expected)
  list(GET fields 3 archive)
  set(path ${DOWNLOADS}/${archive})
  set(hash "")
  if(EXISTS ${path})
    file(SHA512 ${path} hash)
  endif()
  if(NOT hash STREQUAL expected)
    file(REMOVE ${path})
    execute_process(COMMAND ${NPM} pack ${name}@${version} --pack-destination ${DOWNLOADS}
                    WORKING_DIRECTORY ${DOWNLOADS} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE why)
    if(failed OR NOT EXISTS ${path})
      message(FATAL_ERROR "npm could not fetch ${name}@${version}: ${why}")
    endif()
    file(SHA512 ${path} hash)
    if(NOT hash STREQUAL expected)
      file(REMOVE ${path})
      message(FATAL_ERROR "${name}@${version} fetched with SHA-512 ${hash}, ${expected} expected: refused")
    endif()
  endif()
  set(unpacked ${DOWNLOADS}/${archive}.d)
  file(REMOVE_RECURSE ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${path} DESTINATION ${unpacked})
  string(REGEX REPLACE "[@/]" "_" key "${name}")
  set(root_${key} ${unpacked}/package)
endforeach()

set(staging ${DEST}.new)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging}/mathmaps ${staging}/xmldom)
file(COPY ${root_speech-rule-engine}/lib/sre.js DESTINATION ${staging})
foreach(locale base en it)
  file(COPY ${root_speech-rule-engine}/lib/mathmaps/${locale}.json DESTINATION ${staging}/mathmaps)
endforeach()
file(GLOB xmldom_sources ${root__xmldom_xmldom}/lib/*.js)
file(COPY ${xmldom_sources} DESTINATION ${staging}/xmldom)
file(COPY ${root_wicked-good-xpath}/dist/wgxpath.install-node.js DESTINATION ${staging})
file(REMOVE_RECURSE ${DEST})
file(RENAME ${staging} ${DEST})

# The copyright file in Debian's format: each package's licence in full, its
# lines indented as the format wants them.
file(READ ${COPYRIGHT_IN} copyright)
foreach(licensed "speech-rule-engine|speech-rule-engine|Apache-2.0" "_xmldom_xmldom|@xmldom/xmldom|MIT"
                 "wicked-good-xpath|wicked-good-xpath|MIT")
  string(REPLACE "|" ";" fields "${licensed}")
  list(GET fields 0 key)
  list(GET fields 1 name)
  list(GET fields 2 licence)
  file(READ ${root_${key}}/LICENSE text)
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  string(APPEND copyright "\nFiles: share/ravelund/sre/* (${name})\nCopyright: see the licence below\nLicense: ${licence}\n ${text}\n")
endforeach()
file(WRITE ${COPYRIGHT}.new "${copyright}")
file(RENAME ${COPYRIGHT}.new ${COPYRIGHT})
