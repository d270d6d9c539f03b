#include "NameList.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool ReadNameList(const std::string &file, bool nullSeparated, std::vector<std::string> &names, std::string &whyNot) {
  bool standardInput = file == "-";
  std::FILE *list = standardInput ? stdin : std::fopen(file.c_str(), "rb");
  if (list == nullptr) {
    whyNot = "cannot open " + file + ": " + std::strerror(errno);
    return false;
  }
  char separator = nullSeparated ? '\0' : '\n';
  std::string name;
  for (int c; (c = std::getc(list)) != EOF;) {
    if (c != separator) {
      name += static_cast<char>(c);
    } else if (!name.empty()) {
      names.push_back(std::move(name));
      name.clear();
    }
  }
  if (!name.empty())
    names.push_back(std::move(name));
  bool readAll = !std::ferror(list);
  if (!readAll)
    whyNot = "cannot read " + file + ": " + std::strerror(errno);
  if (!standardInput)
    std::fclose(list);
  return readAll;
}
