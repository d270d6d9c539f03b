#include "UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace pxcodec {
namespace {

constexpr unsigned kMostCpus = 4096;

unsigned CpusOfAffinity() {
  cpu_set_t *set = CPU_ALLOC(kMostCpus);
  if (set == nullptr)
    return std::thread::hardware_concurrency();
  size_t size = CPU_ALLOC_SIZE(kMostCpus);
  CPU_ZERO_S(size, set);
  int count = sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : 0;
  CPU_FREE(set);
  return count > 0 ? unsigned(count) : std::thread::hardware_concurrency();
}

std::string ReadSmallFile(const std::string &name) {
  std::ifstream file(name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The unified (cgroup v2) hierarchy's path of this process: the "0::/path" line of /proc/self/cgroup.
std::string OwnCgroup() {
  std::istringstream lines(ReadSmallFile("/proc/self/cgroup"));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("0::"))
      return line.substr(3);
  return {};
}

// A quota set on any cgroup between this process's and the root limits it; the tightest one counts.
std::optional<unsigned> CpusOfCgroupQuota() {
  std::string cgroup = OwnCgroup();
  if (cgroup.empty())
    return std::nullopt;
  std::optional<unsigned> tightest;
  for (std::string path = cgroup;; path.resize(path.rfind('/'))) {
    std::optional<unsigned> cpus = CpusOfQuota(ReadSmallFile("/sys/fs/cgroup" + path + "/cpu.max"));
    if (cpus && (!tightest || *cpus < *tightest))
      tightest = cpus;
    if (path.find('/') == std::string::npos || path == "/")
      break;
  }
  return tightest;
}

std::optional<unsigned long long> ReadNumber(std::string_view &text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc())
    return std::nullopt;
  text.remove_prefix(size_t(end - text.data()));
  return value;
}

} // namespace

std::optional<unsigned> CpusOfQuota(std::string_view cpuMax) {
  std::optional<unsigned long long> quota = ReadNumber(cpuMax);
  std::optional<unsigned long long> period = ReadNumber(cpuMax);
  if (!quota || !period || *period == 0)
    return std::nullopt;
  unsigned long long cpus = (*quota + *period - 1) / *period;
  return unsigned(std::clamp<unsigned long long>(cpus, 1, kMostCpus));
}

unsigned UsableCpus() {
  unsigned cpus = CpusOfAffinity();
  if (std::optional<unsigned> quota = CpusOfCgroupQuota())
    cpus = std::min(cpus, *quota);
  return std::max(cpus, 1u);
}

} // namespace pxcodec
