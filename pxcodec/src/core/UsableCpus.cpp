#include "UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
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

// This process's path in a cgroup hierarchy: from the line of /proc/self/cgroup whose controllers
// ("N:controllers:/path") are exactly those given, or, for the unified (v2) hierarchy, empty.
std::string OwnCgroup(bool unified) {
  std::istringstream lines(ReadSmallFile("/proc/self/cgroup"));
  for (std::string line; std::getline(lines, line);) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      continue;
    std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (unified ? controllers == ",," : controllers.find(",cpu,") != std::string::npos)
      return line.substr(second + 1);
  }
  return {};
}

// A quota set on any cgroup between this process's and the root limits it; the tightest one counts.
std::optional<unsigned> TightestQuota(const std::string &cgroup,
                                      const std::function<std::optional<unsigned>(const std::string &)> &quotaOf) {
  std::optional<unsigned> tightest;
  if (cgroup.empty())
    return tightest;
  for (std::string path = cgroup;; path.resize(path.rfind('/'))) {
    std::optional<unsigned> cpus = quotaOf(path);
    if (cpus && (!tightest || *cpus < *tightest))
      tightest = cpus;
    if (path.find('/') == std::string::npos || path == "/")
      break;
  }
  return tightest;
}

// cgroup v2's cpu.max, or else v1's cpu controller (cpu.cfs_quota_us, -1 for none, over
// cpu.cfs_period_us), where the cgroup is mounted in the usual place.
std::optional<unsigned> CpusOfCgroupQuota() {
  std::optional<unsigned> unified = TightestQuota(OwnCgroup(true), [](const std::string &path) {
    return CpusOfQuota(ReadSmallFile("/sys/fs/cgroup" + path + "/cpu.max"));
  });
  if (unified)
    return unified;
  return TightestQuota(OwnCgroup(false), [](const std::string &path) {
    std::string folder = "/sys/fs/cgroup/cpu" + path;
    return CpusOfQuota(ReadSmallFile(folder + "/cpu.cfs_quota_us") + " " + ReadSmallFile(folder + "/cpu.cfs_period_us"));
  });
}

std::optional<unsigned long long> ReadNumber(std::string_view &text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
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
