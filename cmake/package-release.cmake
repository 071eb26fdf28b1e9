# Makes the release beside the build: NAME.zip (the stripped exe, the read-me, the notices),
# NAME.cdx.json (a CycloneDX bill of materials of what is linked into the exe) and
# SHA256SUMS of the two. Every byte of them follows from the inputs and the commit's time,
# so that anyone who builds the same commit gets the same files.
# Run by the package target as cmake -DARGS=<build>/generated/package-args.cmake -P this;
# a value given with -D besides (OUT, MAP) stands over the file's.
cmake_minimum_required(VERSION 3.21)
macro(package_arg name value)
  if(NOT DEFINED ${name})
    set(${name} "${value}")
  endif()
endmacro()
include(${ARGS})
# Nothing stays of an earlier run: a run that fails leaves no part of a release.
file(REMOVE ${OUT}/${NAME}.zip ${OUT}/${NAME}.cdx.json ${OUT}/SHA256SUMS)

if(NOT ZIP)
  message(FATAL_ERROR "Info-ZIP's zip was not found when configuring: scripts/setup installs it")
endif()

# The bill of materials, from the linker's map MAP of the exe: every archive member and
# object file it took belongs to the program or to one of the libraries below, and a file
# of none of them stops the build, so that nothing linked goes unnamed. Each version is the
# one this build used: libjpeg-turbo's from its own configuration header, the mingw-w64
# runtime's from its version header, the GCC runtime's from the Debian package that holds
# it (or the compiler's own where none does); where Debian's packages hold the files, their
# package URLs name them as well.
set(libraries libjpeg-turbo mingw-w64-crt libgcc libstdc++)
set(libjpeg-turbo_licence "IJG AND BSD-3-Clause AND Zlib")
set(libjpeg-turbo_about "the libjpeg API's decoder, built from Debian's source package without SIMD, the TurboJPEG API and arithmetic coding")
set(mingw-w64-crt_licence "ZPL-2.1")
set(mingw-w64-crt_about "the mingw-w64 runtime: start-up code, C runtime glue and import stubs (its parts in crt/ and misc/ are in the public domain)")
set(libgcc_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
set(libgcc_about "GCC's libgcc and libgcc_eh: helper routines, the unwinder and emulated thread-local storage")
set(libstdc++_licence "GPL-3.0-or-later WITH GCC-exception-3.1")
set(libstdc++_about "GCC's C++ library: exception handling and type information")

function(header_define out header name)
  file(STRINGS ${header} lines REGEX "^#define[ \t]+${name}[ \t]")
  if(NOT lines MATCHES "^#define[ \t]+${name}[ \t]+([0-9.]+)")
    message(FATAL_ERROR "${header} defines no ${name}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

header_define(libjpeg-turbo_version ${JPEG_INCLUDE_DIR}/jconfig.h LIBJPEG_TURBO_VERSION)
find_file(mingw_header _mingw_mac.h PATHS ${INCLUDE_DIRS} NO_DEFAULT_PATH REQUIRED)
header_define(mingw_major ${mingw_header} __MINGW64_VERSION_MAJOR)
header_define(mingw_minor ${mingw_header} __MINGW64_VERSION_MINOR)
header_define(mingw_bugfix ${mingw_header} __MINGW64_VERSION_BUGFIX)
set(mingw-w64-crt_version ${mingw_major}.${mingw_minor}.${mingw_bugfix})
# The GCC runtime's version is its package's (below): Debian's GCC for mingw-w64 calls
# itself 12.0.0 (its version string is "12-win32").
set(libgcc_version "")
set(libstdc++_version "")

# Where the compiler keeps its runtime and the mingw-w64 runtime's files.
function(compiler_folder out file)
  execute_process(COMMAND ${CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REAL_PATH "${path}" path)
  get_filename_component(folder ${path} DIRECTORY)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
compiler_folder(gcc_folder libgcc.a)
compiler_folder(mingw_folder crt2.o)
file(REAL_PATH ${JPEG_LIBRARY} jpeg_library)
file(REAL_PATH ${BUILD_DIR} build_dir)

# The files the linker took: the archives whose members it included, and the object files
# it loaded whole.
file(STRINGS ${MAP} map_lines)
set(linked "")
set(in_members FALSE)
foreach(line IN LISTS map_lines)
  if(line MATCHES "^Archive member included")
    set(in_members TRUE)
  elseif(line MATCHES "^(Discarded input sections|Memory Configuration)")
    set(in_members FALSE)
  elseif(in_members AND line MATCHES "^([^ (][^(]*)\\(")
    list(APPEND linked "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^LOAD (.+\\.(o|obj|res))$")
    list(APPEND linked "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)
if(NOT linked)
  message(FATAL_ERROR "${MAP} names no linked file: is it ld's map of the exe?")
endif()

foreach(library IN LISTS libraries)
  set(${library}_files "")
endforeach()
foreach(path IN LISTS linked)
  file(REAL_PATH "${path}" real BASE_DIRECTORY ${build_dir})
  get_filename_component(folder ${real} DIRECTORY)
  get_filename_component(name ${real} NAME)
  string(FIND "${real}/" "${build_dir}/" in_build)
  if(in_build EQUAL 0)
    continue()  # the program's own code
  elseif(real STREQUAL jpeg_library)
    set(library libjpeg-turbo)
  elseif(folder STREQUAL gcc_folder AND name MATCHES "^lib(stdc\\+\\+|supc\\+\\+)\\.a$")
    set(library libstdc++)
  elseif(folder STREQUAL gcc_folder)
    set(library libgcc)
  elseif(folder STREQUAL mingw_folder)
    set(library mingw-w64-crt)
  else()
    message(FATAL_ERROR "The exe holds code of ${real}, which no entry of the bill of materials "
                        "names: add its library to cmake/package-release.cmake and its notice "
                        "to THIRD-PARTY-NOTICES.txt.")
  endif()
  list(APPEND ${library}_files ${real})
endforeach()

# Sets PURL to the "purl" member for the Debian package that holds FILE and UPSTREAM to
# that package's upstream version, or both to nothing where no package does.
find_program(dpkg_query dpkg-query)
function(debian_package purl upstream file)
  set(${purl} "" PARENT_SCOPE)
  set(${upstream} "" PARENT_SCOPE)
  if(NOT dpkg_query)
    return()
  endif()
  execute_process(COMMAND ${dpkg_query} -S ${file} OUTPUT_VARIABLE owner
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT owner MATCHES "^([^:, ]+)(:[^:, ]+)?: ")
    return()
  endif()
  set(package ${CMAKE_MATCH_1})
  execute_process(COMMAND ${dpkg_query} -W "-f=\${Version} \${Architecture}" ${package}
                  OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE " " ";" found "${found}")
  list(GET found 0 version)
  list(GET found 1 arch)
  string(REGEX REPLACE "^[0-9]+:" "" plain "${version}")
  string(REGEX REPLACE "-[^-]*$" "" plain "${plain}")
  set(${upstream} ${plain} PARENT_SCOPE)
  # A package URL's version is percent-encoded: Debian's carry ':' and '+'.
  string(REPLACE ":" "%3A" version "${version}")
  string(REPLACE "+" "%2B" version "${version}")
  set(${purl} "\n      \"purl\": \"pkg:deb/debian/${package}@${version}?arch=${arch}\"," PARENT_SCOPE)
endfunction()

set(components "")
set(refs "")
foreach(library IN LISTS libraries)
  if(NOT ${library}_files)
    continue()
  endif()
  list(SORT ${library}_files)
  list(GET ${library}_files 0 first_file)
  debian_package(purl upstream ${first_file})
  if(NOT ${library}_version AND upstream)
    set(${library}_version ${upstream})
  elseif(NOT ${library}_version)
    set(${library}_version ${CXX_COMPILER_VERSION})
  endif()
  if(components)
    string(APPEND components ",")
    string(APPEND refs ", ")
  endif()
  string(APPEND components "
    {
      \"type\": \"library\",
      \"bom-ref\": \"${library}\",
      \"name\": \"${library}\",
      \"version\": \"${${library}_version}\",${purl}
      \"description\": \"${${library}_about}\",
      \"licenses\": [ { \"expression\": \"${${library}_licence}\" } ]
    }")
  string(APPEND refs "\"${library}\"")
endforeach()

file(SHA256 ${EXE} exe_sha256)
set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})
string(TIMESTAMP bom_time "%Y-%m-%dT%H:%M:%SZ" UTC)
# The same exe of the same version is the same document, with the same serial number.
string(UUID bom_uuid NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8
       NAME "${NAME} ${exe_sha256}" TYPE SHA1)
file(WRITE ${OUT}/${NAME}.cdx.json "{
  \"bomFormat\": \"CycloneDX\",
  \"specVersion\": \"1.5\",
  \"serialNumber\": \"urn:uuid:${bom_uuid}\",
  \"version\": 1,
  \"metadata\": {
    \"timestamp\": \"${bom_time}\",
    \"component\": {
      \"type\": \"application\",
      \"bom-ref\": \"tremblix\",
      \"supplier\": { \"name\": \"${VENDOR}\" },
      \"name\": \"tremblix\",
      \"version\": \"${VERSION}\",
      \"description\": \"tremblix.exe, one static i686 Windows executable\",
      \"hashes\": [ { \"alg\": \"SHA-256\", \"content\": \"${exe_sha256}\" } ]
    }
  },
  \"components\": [${components}
  ],
  \"dependencies\": [
    { \"ref\": \"tremblix\", \"dependsOn\": [ ${refs} ] }
  ]
}
")

# The zip: fixed entries in a fixed order, each with the commit's time and a fixed mode.
# Info-ZIP's -X leaves out the extra fields that would carry the builder's uid and gid, and
# the clock's own times; DOS times are local, hence TZ. ZIPOPT would add a user's options.
set(stage ${OUT}/package-stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
get_filename_component(notices_name ${NOTICES} NAME)
file(COPY_FILE ${EXE} ${stage}/tremblix.exe)
file(COPY_FILE ${README} ${stage}/README.txt)
file(COPY_FILE ${NOTICES} ${stage}/${notices_name})
set(entries tremblix.exe README.txt ${notices_name})
file(CHMOD ${stage}/tremblix.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${stage}/README.txt ${stage}/${notices_name} PERMISSIONS OWNER_READ OWNER_WRITE
     GROUP_READ WORLD_READ)
set(ENV{TZ} UTC0)
unset(ENV{ZIPOPT})
unset(ENV{ZIP})
execute_process(COMMAND touch -d @${EPOCH} ${entries} WORKING_DIRECTORY ${stage}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${ZIP} -X -D -q -9 ${OUT}/${NAME}.zip ${entries}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)

# The checksums, in sha256sum's own format, so that `sha256sum -c SHA256SUMS` checks both.
set(sums "")
foreach(made ${NAME}.zip ${NAME}.cdx.json)
  file(SHA256 ${OUT}/${made} sum)
  string(APPEND sums "${sum}  ${made}\n")
endforeach()
file(WRITE ${OUT}/SHA256SUMS "${sums}")
file(REMOVE_RECURSE ${stage})
