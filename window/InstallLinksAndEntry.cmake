# Run by the install step, once the prefix is final (cmake --install --prefix can still change it):
# links the two programs into the folder of programs, and writes the desktop entry that starts the
# window through its link. Both go into the install manifest beside the files that install() copies.
# Set before: PIXADORO_BINDIR and PIXADORO_PROGRAMS_DIR (folders under the prefix), PIXADORO_ENTRY
# (where the entry goes under the prefix) and PIXADORO_ENTRY_TEMPLATE.

set(bin "${CMAKE_INSTALL_PREFIX}/${PIXADORO_BINDIR}")
file(RELATIVE_PATH programs_from_bin "/${PIXADORO_BINDIR}" "/${PIXADORO_PROGRAMS_DIR}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin}")
foreach(program pixadoro pixadoro-convert)
  message(STATUS "Installing: $ENV{DESTDIR}${bin}/${program} -> ${programs_from_bin}/${program}")
  file(CREATE_LINK "${programs_from_bin}/${program}" "$ENV{DESTDIR}${bin}/${program}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin}/${program}")
endforeach()

# The program's name as the entry's Exec key takes it: as it stands when it holds only these characters,
# else in double quotes with ", `, $ and \ escaped by a backslash, and then every backslash doubled by
# the key's own escaping; a % is written %%.
set(PIXADORO_EXEC "${bin}/pixadoro")
if(NOT PIXADORO_EXEC MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" PIXADORO_EXEC "${PIXADORO_EXEC}")
  string(REPLACE "\\" "\\\\" PIXADORO_EXEC "${PIXADORO_EXEC}")
  set(PIXADORO_EXEC "\"${PIXADORO_EXEC}\"")
endif()
string(REPLACE "%" "%%" PIXADORO_EXEC "${PIXADORO_EXEC}")
set(entry "${CMAKE_INSTALL_PREFIX}/${PIXADORO_ENTRY}")
message(STATUS "Installing: $ENV{DESTDIR}${entry}")
configure_file("${PIXADORO_ENTRY_TEMPLATE}" "$ENV{DESTDIR}${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
